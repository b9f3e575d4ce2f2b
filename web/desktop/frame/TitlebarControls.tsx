import type { MouseEvent, ReactNode } from 'react';
import type { DesktopBridge } from '../../core/desktopPort/bridgeTypes';
import { getDesktopBridge } from '../getDesktopBridge';
import type { WindowFlags } from './windowFlags';

// A double click on a button must not reach the page (where it would toggle maximise).
const stopDoubleClick = (event: MouseEvent) => event.stopPropagation();

function windowAction(action: (bridge: DesktopBridge) => Promise<void>): () => void {
  return () => {
    getDesktopBridge()
      .then(action)
      .catch(() => undefined);
  };
}

const minimize = windowAction((bridge) => bridge.minimize());
const toggleMaximize = windowAction((bridge) => bridge.toggleMaximize());
// The shell turns closing the main window into hiding it.
const close = windowAction((bridge) => bridge.close());

function Glyph({ name }: { name: string }) {
  return <span aria-hidden="true" className={`windowsDesktopTitlebarGlyph ${name}`} />;
}

// A pin leaning right (upright once pinned, by the style sheet), drawn here so the entry needs no
// icon library; filled while pinned.
const PIN_HEAD = 'M5.5 1.5h5V3h-.75v4.25L12 9.5v1.25H4V9.5l2.25-2.25V3H5.5z';

function PinIcon({ filled }: { filled: boolean }) {
  return (
    <svg viewBox="0 0 16 16" aria-hidden="true" className="windowsDesktopTitlebarPinIcon">
      <g transform="rotate(45 8 8)" stroke="currentColor" strokeWidth="1.2" strokeLinejoin="round">
        <path d={PIN_HEAD} fill={filled ? 'currentColor' : 'none'} />
        <path d="M8 10.75v4" strokeLinecap="round" />
      </g>
    </svg>
  );
}

interface ButtonProps {
  className?: string;
  label: string;
  onClick: () => void;
  children: ReactNode;
}

function TitlebarButton({ className, label, onClick, children }: ButtonProps) {
  return (
    <button
      type="button"
      className={className ? `windowsDesktopTitlebarButton ${className}` : 'windowsDesktopTitlebarButton'}
      aria-label={label}
      onClick={onClick}
      onDoubleClick={stopDoubleClick}
    >
      {children}
    </button>
  );
}

/** The window's pin, minimise, maximise or restore, and close buttons. */
export function TitlebarControls({ flags }: { flags: WindowFlags }) {
  const { maximized, pinned, pinBusy, togglePin } = flags;
  const pinLabel = pinned ? '取消固定窗口' : '固定窗口';
  return (
    <header aria-label="窗口控制" className="windowsDesktopTitlebar">
      <div className="windowsDesktopTitlebarControls">
        <button
          type="button"
          className="windowsDesktopTitlebarButton windowsDesktopTitlebarPin"
          aria-label={pinLabel}
          title={pinned ? '取消固定窗口' : '固定窗口（置顶）'}
          aria-pressed={pinned}
          disabled={pinBusy}
          // The toggle reports its own failure.
          onClick={() => void togglePin()}
          onDoubleClick={stopDoubleClick}
        >
          <PinIcon filled={pinned} />
        </button>
        <TitlebarButton label="最小化" onClick={minimize}>
          <Glyph name="windowsDesktopTitlebarMinimize" />
        </TitlebarButton>
        <TitlebarButton label={maximized ? '还原' : '最大化'} onClick={toggleMaximize}>
          <Glyph name={maximized ? 'windowsDesktopTitlebarRestore' : 'windowsDesktopTitlebarMaximize'} />
        </TitlebarButton>
        <TitlebarButton className="windowsDesktopTitlebarClose" label="关闭" onClick={close}>
          <Glyph name="windowsDesktopTitlebarCloseGlyph" />
        </TitlebarButton>
      </div>
    </header>
  );
}
