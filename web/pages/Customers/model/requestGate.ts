/** One ticket per request; only the newest ticket still counts, and starting a new one aborts the older. */
export interface RequestTicket {
  readonly signal: AbortSignal;
  current(): boolean;
}

export interface RequestGate {
  begin(): RequestTicket;
  /** Ends the current request too (a closed view, a page that goes away). */
  cancel(): void;
}

export function createRequestGate(): RequestGate {
  let generation = 0;
  let controller: AbortController | undefined;
  return {
    begin() {
      controller?.abort();
      const mine = ++generation;
      const own = new AbortController();
      controller = own;
      return { signal: own.signal, current: () => mine === generation && !own.signal.aborted };
    },
    cancel() {
      generation += 1;
      controller?.abort();
      controller = undefined;
    },
  };
}

/** The answer of a request made for one key counts only while that key is still the one shown. */
export const stillShowing = (ticket: RequestTicket, askedFor: string, showing: () => string | undefined) =>
  ticket.current() && showing() === askedFor;
