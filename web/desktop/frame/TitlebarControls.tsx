import { PushpinFilled, PushpinOutlined } from '@ant-design/icons';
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
  const PinIcon = pinned ? PushpinFilled : PushpinOutlined;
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
          onClick={() => void togglePin()}
          onDoubleClick={stopDoubleClick}
        >
          <PinIcon style={{ fontSize: 15 }} />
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
