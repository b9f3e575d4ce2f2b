/** The merge rules' helpers: which fields of a newer copy win over the held one. */
import type { AnyRecord } from './readers';

/** Set and non-empty: the "a || b" of the merge rules. */
export function isFilled(value: unknown): boolean {
  if (value === undefined || value === null || value === '') return false;
  return !Array.isArray(value) || value.length > 0;
}

export function filledOr<T>(preferred: T, fallback: T): T {
  return isFilled(preferred) ? preferred : fallback;
}

/** Lays the set fields of `top` over `target` itself. */
export function layOver<T extends object>(target: T, top: Partial<T>): T {
  const result = target as AnyRecord;
  const fields = top as AnyRecord;
  // Without the pairs Object.entries makes: merges lay every message of a page over its copy.
  for (const key in fields) {
    const value = fields[key];
    if (value !== undefined && Object.prototype.hasOwnProperty.call(fields, key)) result[key] = value;
  }
  return target;
}

/** Lays the set fields of the overlay over the base. */
export function overlay<T extends object>(base: T, top: Partial<T>): T {
  return layOver({ ...base }, top);
}
