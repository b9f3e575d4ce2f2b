import { useRef, type ReactNode } from 'react';
import { showMessage } from '../../core/widgets/antdStatics';
import { AppErrorBoundary } from '../AppErrorBoundary';
import { useDragHeader } from './dragHeader';
import titlebarStyles from './titlebar.css?raw';
import { TitlebarControls } from './TitlebarControls';
import { useCustomTitlebar } from './titlebarMode';
import { useWindowFlags } from './windowFlags';

const PIN_FAILED = '窗口固定失败，请重试';
const tellPinFailed = () => showMessage('error', PIN_FAILED);

/**
 * The outermost component of the web client. In the custom title-bar mode it draws the window
 * controls over the top-right corner; the strip lies outside the error boundary, so the window
 * stays controllable when the application has failed.
 */
export function WindowsDesktopFrame({ children }: { children?: ReactNode }) {
  const custom = useCustomTitlebar();
  const frame = useRef<HTMLDivElement>(null);
  const dragHeader = useDragHeader(frame, custom);
  const flags = useWindowFlags(custom, tellPinFailed);

  const classes = ['windowsDesktopFrame'];
  if (custom) classes.push('windowsDesktopFrameCustom');
  if (dragHeader) classes.push('windowsDesktopFrameDragHeader');
  // The content keeps its place in the tree when the mode changes, so the application never remounts.
  return (
    <div ref={frame} className={classes.join(' ')}>
      {custom && <style>{titlebarStyles}</style>}
      {custom && <TitlebarControls flags={flags} />}
      <div className="windowsDesktopContent">
        <AppErrorBoundary>{children}</AppErrorBoundary>
      </div>
    </div>
  );
}

/** The application's root container: the whole rendered application inside the frame. */
export function rootContainer(container: ReactNode): ReactNode {
  return <WindowsDesktopFrame>{container}</WindowsDesktopFrame>;
}
