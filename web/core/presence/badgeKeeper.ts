import type { ApiClientOperations } from '../api/client';
import { getAuthToken } from '../session/localSession';
import { sameValue } from '../records/keepUnchanged';
import {
  EMPTY_BADGES,
  bumpBadge,
  countOf,
  looksLikeBadges,
  normalizeWorkbenchBadges,
  type BadgeKey,
  type WorkbenchBadges,
} from './badges';
import type { PresenceBridge } from './presenceStore';

export const BADGE_REFRESH_DELAY_MS = 250;
/** Under steady traffic the badges are still read at least this often. */
export const BADGE_REFRESH_MAX_WAIT_MS = 1000;

export interface BadgeKeeperDeps {
  api: Pick<ApiClientOperations, 'getWorkbenchBadges'>;
  getBridge: () => Promise<PresenceBridge>;
  /** The badges changed: the store publishes them. */
  onChange: () => void;
}

/** One read that brings badges (the snapshot read brings them too), in the badges' own order. */
export interface BadgeRead {
  /** Notes the read's conversation count, when no later-asked read answered first. */
  hear(answered: unknown): void;
  /** Takes the read's badges, unless a trigger since it began voided them; whether it took them. */
  apply(answered: unknown): boolean;
}

/**
 * The navigation badges and the taskbar count that follows them. The badges have an order of
 * their own: a trigger voids only the badges of a read under way, and a burst of triggers costs
 * one read.
 */
export function createBadgeKeeper({ api, getBridge, onChange }: BadgeKeeperDeps) {
  let badges: WorkbenchBadges = EMPTY_BADGES;
  let badgeSequence = 0;
  let readsAsked = 0;
  let heard = { asked: 0, unreadCount: 0 };
  let lastBadgeCount: number | undefined;
  let handover = 0;
  let badgeTimer: ReturnType<typeof setTimeout> | undefined;
  let badgeBurstStart = 0;
  let disposed = false;

  function setBadges(next: WorkbenchBadges): void {
    badges = sameValue(badges, next) ? badges : next;
    handOverBadgeCount();
  }

  /** The taskbar badge follows the conversation count; only a newer count cancels one under way. */
  function handOverBadgeCount(): void {
    const count = countOf(badges.conversationUnreadCount);
    if (count === lastBadgeCount) return;
    lastBadgeCount = count;
    const mine = (handover += 1);
    getBridge()
      .then((bridge) => (mine === handover && !disposed ? bridge.setUnreadBadge(count) : undefined))
      .catch(() => undefined);
  }

  function startRead(): BadgeRead {
    const number = (badgeSequence += 1);
    const asked = (readsAsked += 1);
    return {
      hear(answered) {
        if (asked < heard.asked || !looksLikeBadges(answered)) return;
        heard = { asked, unreadCount: countOf(normalizeWorkbenchBadges(answered).conversationUnreadCount) };
      },
      apply(answered) {
        if (badgeSequence !== number || !looksLikeBadges(answered)) return false;
        setBadges(normalizeWorkbenchBadges(answered));
        return true;
      },
    };
  }

  async function refreshBadges(): Promise<void> {
    const read = startRead();
    const token = getAuthToken();
    const result = await api.getWorkbenchBadges({ force: true });
    if (getAuthToken() !== token) return;
    read.hear(result.data);
    if (read.apply(result.data)) onChange();
  }

  /**
   * A burst of triggers costs one read, after the last of them but no later than the maximum wait
   * after the first; badges of reads under way are void at once.
   */
  function scheduleRefresh(): void {
    badgeSequence += 1;
    const now = Date.now();
    if (badgeTimer === undefined) badgeBurstStart = now;
    else clearTimeout(badgeTimer);
    const delay = Math.min(BADGE_REFRESH_DELAY_MS, badgeBurstStart + BADGE_REFRESH_MAX_WAIT_MS - now);
    badgeTimer = setTimeout(
      () => {
        badgeTimer = undefined;
        refreshBadges().catch(() => undefined);
      },
      Math.max(0, delay),
    );
  }

  /** A trigger that also counts one more at once, until the read shows the server's count. */
  const bump = (key: BadgeKey) => () => {
    setBadges(bumpBadge(badges, key));
    onChange();
    scheduleRefresh();
  };

  return {
    badges: () => badges,
    handOverBadgeCount,
    /**
     * The conversation unread count of the latest-asked read that has answered, whether or not its
     * badges were applied.
     */
    unreadCountHeard: () => heard.unreadCount,
    startRead,
    scheduleRefresh,
    bump,
    dispose() {
      disposed = true;
      if (badgeTimer !== undefined) clearTimeout(badgeTimer);
      badgeSequence += 1;
    },
  };
}
