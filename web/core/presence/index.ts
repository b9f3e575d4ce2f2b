export { createPresenceStore } from './presenceStore';
export type {
  PresenceApi,
  PresenceBridge,
  PresenceDeps,
  PresenceSnapshot,
  PresenceSocket,
  PresenceStore,
} from './presenceStore';
export { EMPTY_BADGES, bumpBadge, countOf, looksLikeBadges, normalizeWorkbenchBadges } from './badges';
export type { BadgeKey, BadgeMenu, WorkbenchBadges } from './badges';
export { INITIAL_STATS } from './presenceRecords';
export type { AgentPresence, WorkbenchStats } from './presenceRecords';
