import { useLayoutEffect, useMemo, useRef } from 'react';

type Handler = (...args: never[]) => unknown;

/**
 * The given handlers as functions that keep their identity from draw to draw and call the latest
 * ones, so that a memoised part handed them draws again only when what it shows changes. A handler
 * that is absent stays absent (a part may show a control only when its handler is given).
 */
export function useStableHandlers<T extends Record<string, Handler | undefined>>(handlers: T): T {
  const latest = useRef(handlers);
  useLayoutEffect(() => {
    latest.current = handlers;
  });
  const wrappers = useRef(new Map<string, Handler>());
  const present = Object.keys(handlers)
    .filter((key) => handlers[key] !== undefined)
    .join(' ');
  return useMemo(() => {
    const stable: Record<string, Handler> = {};
    for (const key of present ? present.split(' ') : []) {
      let wrapper = wrappers.current.get(key);
      if (!wrapper) {
        wrapper = (...args: never[]) => latest.current[key]?.(...args);
        wrappers.current.set(key, wrapper);
      }
      stable[key] = wrapper;
    }
    return stable as T;
  }, [present]);
}
