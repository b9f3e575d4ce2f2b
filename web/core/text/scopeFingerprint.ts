/**
 * A short one-way fingerprint of a text: two 32-bit xor-then-multiply hashes over its
 * UTF-16 code units (the first is FNV-1a), each in unsigned base 36, back to back.
 * Scopes toasts, notification opens and tray requests without revealing the session id.
 */
export function scopeFingerprint(text: string): string {
  let a = 2166136261;
  let b = 2654435769;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    a = Math.imul(a ^ unit, 16777619) >>> 0;
    b = Math.imul(b ^ unit, 2246822507) >>> 0;
  }
  return a.toString(36) + b.toString(36);
}
