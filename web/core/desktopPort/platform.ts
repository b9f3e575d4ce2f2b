export type DesktopPlatform = 'windows' | 'macos' | 'linux';

/** Where the page runs: a desktop platform inside the shell, "web" anywhere else. */
export type BridgePlatform = DesktopPlatform | 'web';

/** The root element's attribute in which the desktop runtime marks the shell's platform. */
export const DESKTOP_PLATFORM_ATTRIBUTE = 'data-desktop-platform';
