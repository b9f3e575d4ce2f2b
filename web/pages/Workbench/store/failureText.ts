/** The failure's own message, else the operation's fixed text. */
export function failureText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : '';
  return message.trim() || fallback;
}
