import type * as Statics from './statics';

/** antd's static toasts (`message`), notices (`notification`) and dialogs (`Modal`). */
export type AntdStatics = typeof Statics;

let prepare: () => Promise<unknown> = () => Promise.resolve();
let statics: Promise<AntdStatics> | undefined;

/**
 * What has to be in place before the statics first show (the page's theme and locale for them);
 * the entry names it before anything can show.
 */
export function prepareAntdStatics(setUp: () => Promise<unknown>): void {
  prepare = setUp;
}

/**
 * antd's statics, loaded on first use: the page's first load carries no antd. Every call answers
 * the same promise, so what callers do with it runs in the order of their calls (a close made
 * after a show is never overtaken by it).
 */
export function loadAntdStatics(): Promise<AntdStatics> {
  statics ??= Promise.all([import('./statics'), prepare()]).then(([loaded]) => loaded);
  return statics;
}

/** A short toast at the top of the window, through the statics (loaded with the first one). */
export function showMessage(kind: 'success' | 'warning' | 'error', text: string): void {
  // A toast whose code failed to load is not shown: nothing else could show it.
  loadAntdStatics()
    .then(({ message }) => message[kind](text))
    .catch(() => undefined);
}
