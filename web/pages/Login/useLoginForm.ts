import { useCallback, useMemo, useRef, useState } from 'react';
import { EMPTY_LOGIN_FIELDS, fieldError, type LoginFields, type TextField } from './model/loginFields';

export type FieldErrors = Partial<Record<TextField, string>>;

/** The element id of a field's input, so labels, messages and focus can find it. */
export const fieldInputId = (field: keyof LoginFields) => `login-${field}`;

/**
 * The form's values and messages. A field is checked as the agent types in it and when a step
 * asks for it; values the page fills in itself re-check only a field that shows a message, so a
 * filled-in code clears "请输入短信验证码" without flagging fields nobody has touched.
 */
export function useLoginForm(onUserChange: () => void) {
  const [values, setValues] = useState<LoginFields>(EMPTY_LOGIN_FIELDS);
  const [errors, setErrors] = useState<FieldErrors>({});
  // The latest values for steps that read them after an await.
  const current = useRef(values);
  const shownErrors = useRef(errors);

  const commit = useCallback((nextValues: LoginFields, nextErrors: FieldErrors) => {
    current.current = nextValues;
    shownErrors.current = nextErrors;
    setValues(nextValues);
    setErrors(nextErrors);
  }, []);

  const changeText = useCallback(
    (field: TextField, value: string) => {
      commit({ ...current.current, [field]: value }, { ...shownErrors.current, [field]: fieldError(field, value) });
      onUserChange();
    },
    [commit, onUserChange],
  );

  const changeRemember = useCallback(
    (remember: boolean) => {
      commit({ ...current.current, remember }, shownErrors.current);
      onUserChange();
    },
    [commit, onUserChange],
  );

  const fill = useCallback(
    (filled: Partial<LoginFields>) => {
      const nextValues = { ...current.current, ...filled };
      const nextErrors = { ...shownErrors.current };
      for (const field of Object.keys(nextErrors) as TextField[]) {
        if (field in filled && nextErrors[field]) nextErrors[field] = fieldError(field, nextValues[field]);
      }
      commit(nextValues, nextErrors);
    },
    [commit],
  );

  /** Checks the fields and shows their messages; gives the first field that will not do. */
  const validate = useCallback(
    (fields: readonly TextField[]): TextField | undefined => {
      const nextErrors = { ...shownErrors.current };
      for (const field of fields) nextErrors[field] = fieldError(field, current.current[field]);
      commit(current.current, nextErrors);
      return fields.find((field) => nextErrors[field]);
    },
    [commit],
  );

  const read = useCallback(() => current.current, []);

  return useMemo(
    () => ({ values, errors, changeText, changeRemember, fill, validate, read }),
    [values, errors, changeText, changeRemember, fill, validate, read],
  );
}

export type LoginForm = ReturnType<typeof useLoginForm>;
