export { rootContainer, WindowsDesktopFrame } from './WindowsDesktopFrame';
export { isCustomTitlebar, markCustomTitlebar, TITLEBAR_MODE_EVENT } from './titlebarMode';
