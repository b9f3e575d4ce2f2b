/** A count badge's text: nothing for 0 (or no number), "99+" above 99. */
export function badgeText(count: unknown): string {
  if (typeof count !== 'number' || !Number.isFinite(count) || count <= 0) return '';
  return count > 99 ? '99+' : String(Math.floor(count));
}
