import type { ReactNode } from 'react';

// The sign-in card's few glyphs, drawn here so the page needs no icon library at start-up.
function Glyph({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <svg
      className={className ? `loginGlyph ${className}` : 'loginGlyph'}
      viewBox="0 0 24 24"
      width="1em"
      height="1em"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const PhoneGlyph = () => (
  <Glyph>
    <rect x="6" y="2" width="12" height="20" rx="2.5" />
    <path d="M11 18h2" />
  </Glyph>
);

export const ShieldGlyph = () => (
  <Glyph>
    <path d="M12 2.5 4.5 5.5v6c0 4.6 3.2 8.4 7.5 10 4.3-1.6 7.5-5.4 7.5-10v-6z" />
    <path d="m8.5 12 2.5 2.5 4.5-5" />
  </Glyph>
);

export const UserGlyph = () => (
  <Glyph>
    <circle cx="12" cy="8" r="4" />
    <path d="M4.5 21a7.5 7.5 0 0 1 15 0" />
  </Glyph>
);

export const LockGlyph = () => (
  <Glyph>
    <rect x="4.5" y="10.5" width="15" height="11" rx="2" />
    <path d="M8 10.5V7a4 4 0 0 1 8 0v3.5" />
  </Glyph>
);

export const EyeGlyph = ({ crossed }: { crossed: boolean }) => (
  <Glyph>
    <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
    <circle cx="12" cy="12" r="3" />
    {crossed ? <path d="M4 4l16 16" /> : null}
  </Glyph>
);

export const ArrowRightGlyph = () => (
  <Glyph>
    <path d="M5 12h14M13 6l6 6-6 6" />
  </Glyph>
);

export const ChevronRightGlyph = () => (
  <Glyph>
    <path d="m9 5 7 7-7 7" />
  </Glyph>
);

export const ShopGlyph = () => (
  <Glyph>
    <path d="M3.5 9 5 4h14l1.5 5" />
    <path d="M3.5 9a2.8 2.8 0 0 0 5.7 0 2.8 2.8 0 0 0 5.6 0 2.8 2.8 0 0 0 5.7 0" />
    <path d="M5 11.5V20h14v-8.5M10 20v-5h4v5" />
  </Glyph>
);

export const CloseGlyph = () => (
  <Glyph>
    <path d="M6 6l12 12M18 6 6 18" />
  </Glyph>
);

export const ErrorGlyph = () => (
  <svg className="loginGlyph" viewBox="0 0 24 24" width="1em" height="1em" aria-hidden="true" focusable="false">
    <circle cx="12" cy="12" r="10" fill="currentColor" />
    <path d="m8.5 8.5 7 7m0-7-7 7" stroke="#fff" strokeWidth="2" strokeLinecap="round" />
  </svg>
);

/** A turning ring; it stands still with reduced motion and exists only while something loads. */
export const Spinner = ({ className }: { className?: string }) => (
  <Glyph className={className ? `loginSpinner ${className}` : 'loginSpinner'}>
    <path d="M12 3a9 9 0 1 0 9 9" />
  </Glyph>
);
