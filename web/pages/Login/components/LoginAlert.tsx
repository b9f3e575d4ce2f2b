import { ErrorGlyph } from './icons';

/** The card's one error line, read out as soon as it appears. */
export function LoginAlert({ className, text }: { className: string; text: string }) {
  return (
    <div className={`loginAlert ${className}`} role="alert">
      <ErrorGlyph />
      <span>{text}</span>
    </div>
  );
}
