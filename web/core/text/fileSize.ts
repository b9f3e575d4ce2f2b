/** A byte count as people read it: "1023 B", "2 KB", "1.5 MB". */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** A record's size field as shown: a byte count formatted, a text the server wrote trimmed, else "". */
export function fileSizeText(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return formatFileSize(value);
  return typeof value === 'string' ? value.trim() : '';
}
