export { rootContainer, WindowsDesktopFrame } from './WindowsDesktopFrame';
export { isCustomTitlebar, markCustomTitlebar } from './titlebarMode';
