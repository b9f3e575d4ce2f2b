import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import type { LoginChoice } from '../../core/api/client';
import { sendLoginSms } from '../../core/api/client/auth';
import { clearRememberedSignIn, readRememberedSignIn, saveRememberedSignIn } from '../../core/rememberedSignIn';
import { AgentLoginChoiceRequired } from '../../core/session';
import { useStore } from '../../core/stores';
import { openExternal } from '../../core/text/openExternal';
import { showMessage } from '../../core/widgets/antdStatics';
import { failureMessage } from '../../core/widgets/failureMessage';
import { backOfficeBaseUrl } from '../../layouts/AgentShell/deploymentSettings';
import { preloadAgentShell } from '../../layouts/AgentShell/preload';
import { choiceSelection, orderLoginChoices } from './model/loginChoices';
import { MODE_FIELDS, type LoginMode } from './model/loginFields';
import { useLoginForm, type LoginForm } from './useLoginForm';
import { useTicketSignIn } from './useTicketSignIn';

const DEFAULT_RESEND_SECONDS = 60;

/** max(1, resendAfterSeconds), with 0 or no value meaning the usual minute. */
export function resendCountdown(resendAfterSeconds: unknown): number {
  const seconds =
    typeof resendAfterSeconds === 'number' && Number.isFinite(resendAfterSeconds) ? resendAfterSeconds : 0;
  return Math.max(1, Math.ceil(seconds || DEFAULT_RESEND_SECONDS));
}

/** The second-by-second countdown until another code may be requested; stops with the page. */
function useCountdown() {
  const [countdown, setCountdown] = useState(0);
  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((left) => Math.max(0, left - 1)), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);
  return [countdown, setCountdown] as const;
}

/** Fills the password form from the remembered sign-in, never over what the agent has typed. */
function useRememberedPrefill(form: LoginForm) {
  const { read, fill } = form;
  useEffect(() => {
    let mounted = true;
    // The read never fails: anything unusable reads as nothing.
    void readRememberedSignIn().then((remembered) => {
      if (!mounted || !remembered) return;
      const { account, password } = read();
      if (account || password) return;
      fill({ account: remembered.account, password: remembered.password, remember: true });
    });
    return () => {
      mounted = false;
    };
  }, [read, fill]);
}

/** Keeps or forgets the password on this device after a password sign-in; the sign-in stands either way. */
async function keepRememberedPassword(remember: boolean, account: string, password: string) {
  if (remember) {
    await saveRememberedSignIn({ account, password }).catch(() => {
      showMessage('warning', '登录成功，但本机未能安全保存密码');
    });
  } else {
    await clearRememberedSignIn().catch(() => {
      showMessage('warning', '登录成功，但本机旧密码未能清除');
    });
  }
}

/**
 * The login page's state and steps: modes, code requests, sign-ins, account choice and the ticket.
 * Its steps never reject: each shows its failure as the form's error, so the form's handlers may drop them.
 */
export function useLoginFlow() {
  const session = useStore('session');
  const navigate = useNavigate();
  const [mode, setMode] = useState<LoginMode>('sms');
  const [submitting, setSubmitting] = useState(false);
  const [codeSending, setCodeSending] = useState(false);
  const [countdown, setCountdown] = useCountdown();
  const [error, setError] = useState('');
  const [choices, setChoices] = useState<LoginChoice[]>([]);
  const [loadingChoiceKey, setLoadingChoiceKey] = useState<string>();
  const choiceInFlight = useRef(false);
  const { ticketState, exchanged } = useTicketSignIn(session, setError);
  // What the agent changes in the form closes the choice dialog and clears the error.
  const onUserChange = useCallback(() => {
    setChoices([]);
    setError('');
  }, []);
  const form = useLoginForm(onUserChange);
  useRememberedPrefill(form);

  const { isLogged, agent } = session;
  useEffect(() => {
    if (!isLogged || !agent || ticketState === 'exchanging') return;
    if (ticketState === 'exchanged' && (agent.id !== exchanged?.agentId || agent.merchantId !== exchanged.merchantId)) {
      return;
    }
    navigate('/workbench', { replace: true });
  }, [isLogged, agent, ticketState, exchanged, navigate]);

  const switchMode = (next: LoginMode) => {
    if (submitting || next === mode) return;
    setMode(next);
    setError('');
    setChoices([]);
  };

  const requestCode = async () => {
    setError('');
    if (form.validate(['phone'])) return;
    setCodeSending(true);
    try {
      const phone = form.read().phone.trim();
      const { data } = await sendLoginSms(phone);
      setCountdown(resendCountdown(data?.resendAfterSeconds));
      if (typeof data?.devCode === 'string' && data.devCode) {
        form.fill({ code: data.devCode });
        showMessage('success', '本地验证码已自动填入');
      } else {
        showMessage('success', '验证码已发送');
      }
    } catch (failure) {
      setError(failureMessage(failure, '验证码发送失败，请稍后重试'));
    } finally {
      setCodeSending(false);
    }
  };

  const signIn = async (choice?: LoginChoice) => {
    setError('');
    setSubmitting(true);
    preloadAgentShell();
    try {
      const values = form.read();
      if (mode === 'sms') {
        await session.loginWithSms(values.phone.trim(), values.code.trim(), choice);
      } else {
        const account = values.account.trim();
        const { password } = values;
        await session.login(account, password, true, choice);
        await keepRememberedPassword(values.remember, account, password);
      }
      setChoices([]);
    } catch (failure) {
      if (failure instanceof AgentLoginChoiceRequired && failure.choices.length > 0) {
        setChoices(orderLoginChoices(failure.choices));
        setLoadingChoiceKey(undefined);
      } else {
        setError(failureMessage(failure, '登录失败，请稍后重试'));
      }
    } finally {
      setSubmitting(false);
    }
  };

  const chooseAccount = async (choice: LoginChoice, key: string) => {
    setError('');
    if (choiceInFlight.current) return;
    choiceInFlight.current = true;
    setLoadingChoiceKey(key);
    try {
      // An invalid field shows its own message, and the card's sign-in stops there.
      if (!form.validate(MODE_FIELDS[mode])) await signIn(choiceSelection(choice));
    } finally {
      choiceInFlight.current = false;
      setLoadingChoiceKey(undefined);
    }
  };

  const closeChoices = useCallback(() => {
    if (!submitting) setChoices([]);
  }, [submitting]);

  const openRegistration = () => {
    openExternal(`${backOfficeBaseUrl()}/auth/login`).catch((failure: unknown) => {
      showMessage('error', failureMessage(failure, '注册页面打开失败'));
    });
  };

  return {
    form,
    mode,
    submitting,
    codeSending,
    countdown,
    error,
    choices,
    loadingChoiceKey,
    ticketState,
    switchMode,
    requestCode,
    signIn: () => signIn(),
    chooseAccount,
    closeChoices,
    openRegistration,
  };
}
