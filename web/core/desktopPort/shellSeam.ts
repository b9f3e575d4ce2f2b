/**
 * What the web client and the desktop shell must spell alike: the shell's command names, the
 * events it sends to pages, the page functions it calls and the agent status labels. They stand in shellSeam.json, which the
 * shell's command table test reads as well, so a name changed on one side alone fails there.
 */
import seam from './shellSeam.json';

export const SHELL_COMMANDS = seam.commands;
/** Events the shell sends to a window's page, heard through the bridge's listen. */
export const SHELL_EVENTS = seam.events;
/** DOM events that the shell's scripts dispatch on the page's window. */
export const PAGE_EVENTS = seam.pageEvents;
/** Functions a page puts on its window for the shell to call with what it pushes. */
export const PAGE_FUNCTIONS = seam.pageFunctions;
/** The agent status labels, by status name; the tray's tooltip and menus show the same. */
export const STATUS_LABELS = seam.statusLabels;
