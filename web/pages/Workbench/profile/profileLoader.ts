import type { ApiClientOperations } from '../../../core/api/client';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { mergeProfilePresence } from '../../../core/visitors/visitorPresence';
import { createPublisher } from '../../../core/stores/externalStore';
import type { ConversationItem } from '../model/conversationTypes';
import { findConversation, mapConversations } from '../store/conversationLists';
import { isInboxId } from '../store/inboxIds';
import type { WorkbenchCore } from '../store/workbenchCore';
import { profileFromDodavavi, profileFromVisitor } from './buildProfile';
import { conversationWithProfile } from './conversationWithProfile';
import type { ProfileChange } from './keptProfiles';
import { rememberProfile } from './profileMemo';
import { refreshProfilePresence } from './profilePresence';
import type { DodavaviProfile } from './profileTypes';
import { mergeTrailEvents } from '../../../core/visitors/trailEvents';

export type ProfileApi = Pick<ApiClientOperations, 'getVisitorProfile' | 'getDodavavi'>;

export const profileKey = (conversation: ConversationItem) =>
  [conversation.id ?? '', conversation.dodavaviId ?? '', conversation.visitorId ?? ''].join(':');

/** The fields whose change loads the profile again. */
const loadSignature = (k: ConversationItem) =>
  [
    profileKey(k),
    k.widgetStyleId,
    k.visitorIdentityMode,
    k.visitorIdentityUpdatedAt,
    k.visitorIdentitySettingsUpdatedAt,
  ].join('|');

const ownPresence = ({ status, lastSeenAt, visitorPresenceSource, visitorPresenceUpdatedAt }: DodavaviProfile) => ({
  status,
  lastSeenAt,
  visitorPresenceSource,
  visitorPresenceUpdatedAt,
});

/**
 * A kept profile of the same customer or visitor takes a newer one's fields; it keeps its own
 * visitor, the newer presence when the visitor is the same one, and both trails.
 */
export function profileTakingFields(own: DodavaviProfile, profile: DodavaviProfile): DodavaviProfile {
  const sameVisitor = own.visitorId === profile.visitorId;
  const next: DodavaviProfile = {
    ...profile,
    visitorId: own.visitorId,
    ...(sameVisitor ? mergeProfilePresence(own, profile) : ownPresence(own)),
    recentEvents: mergeTrailEvents(profile.recentEvents ?? [], own.recentEvents ?? []),
  };
  return applyVisitorIdentity(next, profile, own);
}

export interface ProfileSnapshot {
  key: string;
  profile?: DodavaviProfile;
}

/**
 * The profile of the selected conversation: the cache answers at once, a load fills it, and a
 * loaded profile lends its name, avatar and presence to the rows of that visitor.
 */
export function createProfileLoader(core: WorkbenchCore, api: ProfileApi) {
  const { loaded: cache, memo } = core.profiles;
  const running = new Map<string, Promise<void>>();
  const publisher = createPublisher<ProfileSnapshot>({ key: '' });
  let signature = '';
  let shownKey = '';

  const selected = () => (isInboxId(core.selectedId) ? undefined : core.localCopy(core.selectedId));
  const newest = (k: ConversationItem) =>
    (k.id ? (findConversation(core.tabList, k.id) ?? core.localCopy(k.id)) : k) ?? k;

  function show(key: string, profile: DodavaviProfile | undefined) {
    shownKey = key;
    publisher.publish({ key, profile });
  }

  function present(k: ConversationItem, profile: DodavaviProfile): DodavaviProfile {
    return refreshProfilePresence(applyVisitorIdentity(profile, k), newest(k), cache.get(profileKey(k)));
  }

  /** A shown profile is remembered, and its name, avatar and presence reach the rows of the same visitor or customer. */
  function spreadProfile(k: ConversationItem, profile: DodavaviProfile) {
    rememberProfile(memo, profile);
    const sameOwner = (other: { dodavaviId?: string; visitorId?: string }) =>
      (Boolean(profile.dodavaviId) && other.dodavaviId === profile.dodavaviId) ||
      (Boolean(profile.visitorId) && other.visitorId === profile.visitorId);
    for (const [key, kept] of cache) {
      if (kept !== profile && sameOwner(kept)) cache.set(key, profileTakingFields(kept, profile));
    }
    const matches = (row: ConversationItem) => row.id === k.id || sameOwner(row);
    const change = (row: ConversationItem) => (matches(row) ? conversationWithProfile(row, profile) : row);
    core.batch(() => {
      core.tabList = mapConversations(core.tabList, change);
      core.cache = mapConversations(core.cache, change);
      core.changed();
    });
  }

  async function fetchProfile(k: ConversationItem, key: string): Promise<void> {
    const visitorId = k.visitorId ?? '';
    const customerId = k.dodavaviId ?? '';
    let profile: DodavaviProfile | undefined;
    try {
      if (customerId) {
        const [customer, visitor] = await Promise.all([
          api.getDodavavi(customerId),
          visitorId ? api.getVisitorProfile(visitorId).catch(() => undefined) : Promise.resolve(undefined),
        ]);
        profile = profileFromDodavavi(customer.data, visitor?.data, k);
      } else {
        profile = profileFromVisitor((await api.getVisitorProfile(visitorId)).data ?? {}, k);
      }
    } catch {
      // The placeholder stays; a later selection tries again.
      return;
    }
    const shown = present(k, profile);
    cache.set(key, shown);
    if (shownKey !== key) return;
    show(key, shown);
    spreadProfile(k, shown);
  }

  function follow() {
    const k = selected();
    const next = k ? loadSignature(k) : '';
    if (next === signature) return;
    signature = next;
    if (!k) return show('', undefined);
    const key = profileKey(k);
    const cached = cache.get(key);
    if (cached) {
      const shown = present(k, cached);
      show(key, shown);
      spreadProfile(k, shown);
      return;
    }
    if (k.visitorId || !k.dodavaviId) show(key, present(k, profileFromVisitor({}, k)));
    else show(key, undefined);
    if (running.has(key) || (!k.visitorId && !k.dodavaviId)) return;
    const load = fetchProfile(k, key).finally(() => running.delete(key));
    running.set(key, load);
  }

  /** Changes (block, rename, remarks, visitor frames) land on the cached profiles and on the shown one of the selection. */
  const updateProfiles = (change: ProfileChange) => core.profiles.update(change);
  const offShown = core.profiles.watchShown((change) => {
    const current = publisher.getSnapshot();
    const k = selected();
    if (!current.profile || !k || current.key !== profileKey(k)) return;
    const next = change(current.profile);
    if (next) publisher.publish({ ...current, profile: next });
  });
  const unsubscribeCore = core.subscribe(follow);
  follow();
  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    updateProfiles,
    dispose: () => {
      unsubscribeCore();
      offShown();
    },
  };
}

export type ProfileLoader = ReturnType<typeof createProfileLoader>;
