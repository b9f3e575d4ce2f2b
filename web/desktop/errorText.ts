/** A thrown value as text for a diagnostic, "unknown" when it says nothing. */
export function errorText(error: unknown): string {
  const text = error instanceof Error ? error.message : safeString(error);
  return text.trim() ? text : 'unknown';
}

/** String(value) for any value, "" for null and undefined, never throwing. */
export function safeString(value: unknown): string {
  if (value == null) return '';
  try {
    return String(value);
  } catch {
    return '';
  }
}
