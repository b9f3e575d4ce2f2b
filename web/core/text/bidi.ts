/** Embeddings, overrides and isolates: in a name they turn "photo‮gpj.exe" into what reads "photoexe.jpg". */
const EXPLICIT_BIDI_CONTROLS = /[\u202a-\u202e\u2066-\u2069]/g;

/** Letters written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms, …). */
const RIGHT_TO_LEFT = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/** A name as it is shown: in the order its characters were written, its own controls dropped. */
export const shownName = (name: string): string => name.replace(EXPLICIT_BIDI_CONTROLS, '');

/**
 * A name inside plain text (a notice's body): shown, and isolated (first strong isolate … pop
 * isolate) when it holds right-to-left letters, so that they do not reorder the text after it.
 */
export function isolatedName(name: string): string {
  const shown = shownName(name);
  return RIGHT_TO_LEFT.test(shown) ? `\u2068${shown}\u2069` : shown;
}
