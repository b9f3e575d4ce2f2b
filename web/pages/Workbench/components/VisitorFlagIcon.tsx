import { forwardRef, type SVGProps } from 'react';

/** The visitor flag glyph: a pole with a waving flag, in the current text colour. */
export const VisitorFlagIcon = forwardRef<SVGSVGElement, SVGProps<SVGSVGElement>>(function VisitorFlagIcon(
  { style, ...rest },
  ref,
) {
  return (
    <svg
      ref={ref}
      viewBox="0 0 1024 1024"
      width="1em"
      height="1em"
      fill="currentColor"
      role="img"
      focusable="false"
      {...rest}
      style={{ display: 'inline-block', verticalAlign: '-0.125em', flex: 'none', ...style }}
    >
      <path d="M192 96a32 32 0 0 1 32 32v32c96-48 192-48 288 0s192 48 288 0v448c-96 48-192 48-288 0s-192-48-288 0v288a32 32 0 1 1-64 0V128a32 32 0 0 1 32-32z" />
    </svg>
  );
});
