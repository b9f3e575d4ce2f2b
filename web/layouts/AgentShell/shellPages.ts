import type { ComponentType } from 'react';
import type { AgentProfile } from '../../core/api/agentProfile';
import type { WorkbenchBadges } from '../../core/presence';
import type { RailIconName } from './railIcons';

export interface RailEntry {
  /** Rail items stand in two groups with a divider between them. */
  group: 1 | 2;
  label: string;
  /** Drawn by the rail (./railIcons). */
  icon: RailIconName;
  badge?: (badges: WorkbenchBadges) => unknown;
}

/** One row of the page table (web/app/pageTable.tsx), which the routes and the rail both read. */
export interface ShellPage {
  path: string;
  /** Descriptive only: the rail shows its own label. */
  routeName: string;
  rail?: RailEntry;
  /** Who may see the page; without a rule every signed-in agent may. */
  access?: (agent: AgentProfile) => boolean;
  /** The page's code, loaded on first use. */
  load: () => Promise<{ default: ComponentType }>;
}

export type RailItem = RailEntry & { path: string };

/** The pages this agent may see. */
export function pagesFor(pages: readonly ShellPage[], agent: AgentProfile): ShellPage[] {
  return pages.filter((page) => !page.access || page.access(agent));
}

/** The rail's groups in table order. */
export function railGroups(pages: readonly ShellPage[]): RailItem[][] {
  const groups: RailItem[][] = [[], []];
  for (const page of pages) {
    if (page.rail) groups[page.rail.group - 1]!.push({ ...page.rail, path: page.path });
  }
  return groups.filter((group) => group.length > 0);
}

/** The table row of a path, trailing slashes ignored. */
export function pageAt(pages: readonly ShellPage[], pathname: string): ShellPage | undefined {
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  return pages.find((page) => page.path === path);
}

/**
 * What the page area holds for a path: the root route (its redirect to the workbench), a page of
 * the table, or nothing (an unknown path, left to the watchdog).
 */
export type PageAreaState = 'root' | 'page' | 'empty';

export function pageAreaState(pages: readonly ShellPage[], pathname: string): PageAreaState {
  if (pathname === '/' || pathname === '') return 'root';
  return pageAt(pages, pathname) ? 'page' : 'empty';
}

/** An item is active on its path and below it, not on a path that merely starts with the same letters. */
export function isActivePath(pathname: string, itemPath: string): boolean {
  return pathname === itemPath || pathname.startsWith(`${itemPath}/`);
}
