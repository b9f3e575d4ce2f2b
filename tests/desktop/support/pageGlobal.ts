/** The shell's page global, as the suite reads it in the main page. */
export interface PageGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  metadata: { currentWindow: { label: string } };
}

declare global {
  interface Window {
    __NIMBREL_INTERNALS__?: PageGlobal;
  }
}
