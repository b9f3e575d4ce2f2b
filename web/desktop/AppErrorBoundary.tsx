import { Component, type CSSProperties, type ErrorInfo, type ReactNode } from 'react';
import { clearSession } from '../core/session/localSession';
import { errorSummary } from './diagnosticDetail';
import { logFrontendDiagnostic } from './diagnostics';
import { reloadPage } from './reloadPage';

export type ErrorBoundaryMode = 'app' | 'page';

export interface AppErrorBoundaryProps {
  children?: ReactNode;
  /** "app" covers the whole window, "page" the current page's area. */
  mode?: ErrorBoundaryMode;
  /** A new value (by identity) clears a caught failure, so the next page can render. */
  resetKey?: unknown;
}

interface State {
  error: { value: unknown } | null;
}

const FALLBACK_MESSAGE = '桌面端页面运行异常，请重新加载。';

function returnToSignIn(): void {
  clearSession();
  window.location.hash = '#/login';
  reloadPage();
}

function panelStyle(mode: ErrorBoundaryMode): CSSProperties {
  return {
    width: '100%',
    height: '100%',
    minHeight: mode === 'app' ? '100vh' : 360,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    padding: 24,
    boxSizing: 'border-box',
    background: mode === 'app' ? '#f7fbff' : 'transparent',
  };
}

// The layout of antd's Result ("error" status), drawn here: Result's illustrations would weigh on
// every first load for a panel that is rarely shown. Inline, so the panel needs no style sheet.
const resultStyle: CSSProperties = { maxWidth: 520, padding: '48px 32px', textAlign: 'center' };
const iconStyle: CSSProperties = { display: 'block', margin: '0 auto 24px', fontSize: 72, color: '#ff4d4f' };
const titleStyle: CSSProperties = { margin: 0, fontSize: 24, fontWeight: 400, lineHeight: 1.33, color: 'inherit' };
const subtitleStyle: CSSProperties = { marginTop: 8, fontSize: 14, lineHeight: 1.57, opacity: 0.65 };
// antd's default and primary buttons; the primary one in the agent's colour once the appearance
// has set it on the page.
const buttonRowStyle: CSSProperties = { display: 'flex', justifyContent: 'center', gap: 8, marginTop: 24 };
const buttonStyle: CSSProperties = {
  height: 32,
  padding: '4px 15px',
  fontFamily: 'inherit',
  fontSize: 14,
  lineHeight: 1.57,
  color: 'rgba(0, 0, 0, 0.88)',
  background: '#fff',
  border: '1px solid #d9d9d9',
  borderRadius: 6,
  boxShadow: '0 2px 0 rgba(0, 0, 0, 0.02)',
  cursor: 'pointer',
};
const primaryButtonStyle: CSSProperties = {
  ...buttonStyle,
  color: '#fff',
  background: 'var(--agent-primary, #1677ff)',
  borderColor: 'var(--agent-primary, #1677ff)',
  boxShadow: '0 2px 0 rgba(5, 145, 255, 0.1)',
};

/** A filled circle with a cross: the "error" mark. */
function ErrorMark() {
  return (
    <svg viewBox="0 0 16 16" width="1em" height="1em" aria-hidden="true" style={iconStyle}>
      <circle cx="8" cy="8" r="7" fill="currentColor" />
      <path d="M5.5 5.5l5 5m0-5l-5 5" stroke="#fff" strokeWidth="1.3" strokeLinecap="round" />
    </svg>
  );
}

/** Shows an error panel instead of a blank page when rendering below it fails, and logs it. */
export class AppErrorBoundary extends Component<AppErrorBoundaryProps, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(value: unknown): State {
    return { error: { value } };
  }

  override componentDidCatch(value: unknown, info: ErrorInfo): void {
    console.error('[AppErrorBoundary]', value, info);
    const { message, stack } = errorSummary(value);
    logFrontendDiagnostic('frontend.error_boundary', {
      message,
      stack,
      componentStack: info.componentStack ?? undefined,
      mode: this.props.mode ?? 'app',
      resetKey: this.props.resetKey,
    });
  }

  override componentDidUpdate(previous: AppErrorBoundaryProps): void {
    if (this.state.error && !Object.is(previous.resetKey, this.props.resetKey)) this.setState({ error: null });
  }

  override render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    const mode = this.props.mode ?? 'app';
    return (
      <div style={panelStyle(mode)}>
        <div style={resultStyle} role="alert">
          <ErrorMark />
          <h2 style={titleStyle}>页面加载失败</h2>
          <div style={subtitleStyle}>{errorSummary(error.value).message || FALLBACK_MESSAGE}</div>
          <div style={buttonRowStyle}>
            <button type="button" style={primaryButtonStyle} onClick={reloadPage}>
              重新加载
            </button>
            <button type="button" style={buttonStyle} onClick={returnToSignIn}>
              返回登录
            </button>
          </div>
        </div>
      </div>
    );
  }
}
