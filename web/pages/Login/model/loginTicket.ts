/** The back-office ticket of the hash route's query, trimmed; "" when there is none. */
export function readLoginTicket(search: string): string {
  return (new URLSearchParams(search).get('loginTicket') ?? '').trim();
}

/** Drops the back office's entry marker from the document's own query; path, other parameters and hash stay. */
export function removeSsoEntryFromAddress(): void {
  const url = new URL(window.location.href);
  if (!url.searchParams.has('_ssoEntry')) return;
  url.searchParams.delete('_ssoEntry');
  window.history.replaceState(window.history.state, '', url.toString());
}

/** A failure text never repeats the ticket it was about. */
export function withoutTicket(text: string, ticket: string): string {
  return ticket ? text.split(ticket).join('') : text;
}
