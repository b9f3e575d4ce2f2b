/** The same value, or plain data of the same content (the same fields in the same order). */
export const sameValue = (a: unknown, b: unknown) =>
  a === b || (typeof a === 'object' && typeof b === 'object' && JSON.stringify(a) === JSON.stringify(b));

/**
 * `previous` itself when `next` holds the same fields with the same values (plain data compared
 * by content), else `next`: a refresh that brings nothing new keeps the objects React already drew.
 * Fields named in `ignored` do not count.
 */
export function keepUnchanged<T extends object>(previous: T | undefined, next: T, ignored: readonly string[] = []): T {
  if (!previous) return next;
  const fields = new Set([...Object.keys(previous), ...Object.keys(next)]);
  for (const field of ignored) fields.delete(field);
  for (const field of fields) {
    if (!sameValue((previous as Record<string, unknown>)[field], (next as Record<string, unknown>)[field])) return next;
  }
  return previous;
}

/** `previous` itself when `next` lists the very same items in the same order, else `next`. */
export function keepSameItems<T>(previous: readonly T[], next: readonly T[]): readonly T[] {
  return previous.length === next.length && previous.every((item, index) => item === next[index]) ? previous : next;
}

/**
 * `next` with each item that equals the held one of its id replaced by that one, and `held` itself
 * when that leaves the same items in the same order: a refresh that brings what is shown keeps the
 * rows (and the list) React drew. Fields named in `ignored` do not count.
 */
export function keepHeldItems<T extends object>(
  held: readonly T[],
  next: readonly T[],
  idOf: (item: T) => string,
  ignored: readonly string[] = [],
): readonly T[] {
  const heldById = new Map(held.map((item) => [idOf(item), item]));
  return keepSameItems(
    held,
    next.map((item) => keepUnchanged(heldById.get(idOf(item)), item, ignored)),
  );
}
