import { useId, type CSSProperties } from 'react';

export interface BrandLogoProps {
  className?: string;
  size?: number;
  style?: CSSProperties;
}

const stop = (variable: string, fallback: string) => ({ stopColor: `var(${variable}, ${fallback})` });

/**
 * The brand mark: a speech bubble over a capsule with three dots. Colours come from
 * --brand-logo-* properties so that a style can recolour it; gradient ids are per instance so
 * that several marks on one page never share them.
 */
export function BrandLogo({ className, size = 48, style }: BrandLogoProps) {
  const id = `brand-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  return (
    <svg
      className={className ? `brandLogo ${className}` : 'brandLogo'}
      width={size}
      height={Math.round((size * 147) / 185)}
      viewBox="0 0 185 147"
      style={style}
      aria-hidden="true"
      focusable="false"
    >
      <defs>
        <linearGradient id={`${id}-primary`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" style={stop('--brand-logo-primary-soft', '#3b9cff')} />
          <stop offset="55%" style={stop('--brand-logo-primary', '#0a84ff')} />
          <stop offset="100%" style={stop('--brand-logo-primary-deep', '#006edb')} />
        </linearGradient>
        <linearGradient id={`${id}-accent`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" style={stop('--brand-logo-accent-soft', '#73e2ce')} />
          <stop offset="55%" style={stop('--brand-logo-accent', '#31d0aa')} />
          <stop offset="100%" style={stop('--brand-logo-accent-deep', '#2bb092')} />
        </linearGradient>
        <linearGradient id={`${id}-shine`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="#fff" stopOpacity="0.55" />
          <stop offset="100%" stopColor="#fff" stopOpacity="0" />
        </linearGradient>
        <filter id={`${id}-shadow`} x="-20%" y="-20%" width="140%" height="150%">
          <feDropShadow
            dx="0"
            dy="8"
            stdDeviation="7"
            style={{ floodColor: 'var(--brand-logo-shadow, rgba(10,132,255,.14))' }}
          />
        </filter>
      </defs>
      <g filter={`url(#${id}-shadow)`}>
        <path
          d="M126 6c29.8 0 54 21.5 54 48 0 14.6-7.3 27.6-18.8 36.4l5.6 19.6-22.4-10.6A58 58 0 0 1 126 102c-29.8 0-54-21.5-54-48S96.2 6 126 6Z"
          fill={`url(#${id}-accent)`}
        />
        <rect x="6" y="40" width="140" height="92" rx="46" fill={`url(#${id}-primary)`} />
        <rect x="18" y="46" width="116" height="38" rx="19" fill={`url(#${id}-shine)`} />
        <g style={{ fill: 'var(--brand-logo-dot, #fff)' }}>
          <circle cx="44" cy="86" r="9.5" />
          <circle cx="76" cy="86" r="9.5" />
          <circle cx="108" cy="86" r="9.5" />
        </g>
      </g>
    </svg>
  );
}
