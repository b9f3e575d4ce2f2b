import type { BridgePlatform, DesktopPlatform } from '../core/desktopPort';

/** The shell's platform from the user agent; "mac" is tested first ("darwin" contains "win"). */
export function detectDesktopPlatform(userAgent: string): DesktopPlatform {
  const agent = userAgent.toLowerCase();
  if (agent.includes('mac')) return 'macos';
  if (agent.includes('win')) return 'windows';
  return 'linux';
}

/**
 * The main window is frameless on Windows and Linux, so the page draws the title bar and keeps
 * room for the window buttons; macOS keeps its own traffic lights and a browser has no frame.
 */
export function drawsOwnTitleBar(platform: BridgePlatform): boolean {
  return platform === 'windows' || platform === 'linux';
}
