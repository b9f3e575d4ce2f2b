import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { applyVisitorIdentity, visitorStyleKey } from '../../../core/identity/visitorIdentity';
import { applyVisitorActivity } from '../model/conversationActivity';
import { visitorRecordStatus } from '../model/conversationHelpers';
import type { ConversationItem } from '../model/conversationTypes';
import { firstText, isRecord } from '../../../core/records/readers';
import { isoTimeOrUnset, millisOf } from '../model/times';
import { resolveVisitorDisplayName, mergeVisitorDisplayName } from '../../../core/identity/visitorNames';
import { newerVisitorFlag, readVisitorFlag } from '../../../core/visitors/visitorFlags';
import { mergeVisitorPresence } from '../../../core/visitors/visitorPresence';
import { deriveVisitorPresentation, mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import { profileFromVisitor } from '../profile/buildProfile';
import { rememberProfile } from '../profile/profileMemo';
import type { DodavaviProfile } from '../profile/profileTypes';
import { mergeProfileUpdate, readVisitorPresencePayload } from '../profile/visitorPresencePayload';
import { mapConversations } from './conversationLists';
import { loadTab } from './loadTab';
import type { FramePayload } from './realtimeConversations';
import type { WorkbenchCore } from './workbenchCore';

const PROFILE_KEYS = ['name', 'visitor', 'status', 'lastSeenAt', 'dodavaviId'];
const AVATAR_KEYS = [
  'avatarUrl',
  'avatar_url',
  'avatar',
  'visitorAvatarUrl',
  'visitor_avatar_url',
  'visitor.avatarUrl',
  'visitor.avatar_url',
  'visitor.avatar',
];

/** The visitor and customer a "visitor.update" frame names; none without a visitor id. */
export function visitorUpdateTarget(payload: FramePayload): { visitorId: string; customerId: string } | undefined {
  const visitorId = firstText(payload, ['visitorId', 'visitor_id', 'visitor.id', 'id']);
  if (!visitorId) return undefined;
  const customerId = firstText(payload, ['dodavaviId', 'dodavavi_id', 'visitor.dodavaviId', 'visitor.dodavavi_id']);
  return { visitorId, customerId };
}

/** The frame has more to say than a flag. */
export const carriesVisitorFields = (payload: FramePayload) =>
  PROFILE_KEYS.some((key) => payload[key] !== undefined && payload[key] !== null);

/** What a "visitor.update" frame tells about the visitor, in the rows' terms. */
export function readVisitorUpdate(payload: FramePayload) {
  const target = visitorUpdateTarget(payload);
  const nested = isRecord(payload.visitor) ? payload.visitor : {};
  const overlay = { ...payload, ...nested };
  const avatar = resolveAssetUrl(firstText(payload, AVATAR_KEYS) || undefined);
  const name = resolveVisitorDisplayName(payload, nested, {
    identifiers: [payload.dodavaviId, payload.dodavavi_id, nested.dodavaviId, nested.dodavavi_id, target?.visitorId],
  });
  const lastSeenAt = isoTimeOrUnset(payload.lastSeenAt ?? payload.last_seen_at);
  return {
    nested,
    profile: readVisitorPresencePayload(overlay),
    presentation: deriveVisitorPresentation(payload, nested),
    avatar,
    name,
    presence: {
      visitorStatus: visitorRecordStatus(isRecord(payload.visitor) ? nested : payload) || undefined,
      visitorLastSeenAt: lastSeenAt,
      visitorPresenceSource: firstText(overlay, ['visitorPresenceSource', 'visitor_presence_source']) || undefined,
      visitorPresenceUpdatedAt:
        isoTimeOrUnset(overlay.visitorPresenceUpdatedAt ?? overlay.visitor_presence_updated_at) || lastSeenAt,
    },
    currentPage: firstText(payload, ['currentPage', 'pageUrl', 'page']),
  };
}

type VisitorTarget = NonNullable<ReturnType<typeof visitorUpdateTarget>>;
type VisitorUpdate = ReturnType<typeof readVisitorUpdate>;

/** The memo's fresh entry of the visitor: the frame read with the visitor's first row. */
function rememberFrame(core: WorkbenchCore, payload: FramePayload, { visitorId, customerId }: VisitorTarget) {
  const lists = [core.tabList, core.cache];
  const first =
    lists.map((list) => list.find((row) => row.visitorId === visitorId)).find(Boolean) ??
    (customerId ? lists.map((list) => list.find((row) => row.dodavaviId === customerId)).find(Boolean) : undefined);
  if (!first) return;
  const nested = isRecord(payload.visitor) ? payload.visitor : {};
  const row = { ...first, dodavaviId: customerId || first.dodavaviId };
  rememberProfile(core.profiles.memo, profileFromVisitor({ ...payload, ...nested }, row));
}

/** The kept profiles of the visitor or its customer take what the frame brought, and are remembered again. */
function updateKeptProfiles(core: WorkbenchCore, { visitorId, customerId }: VisitorTarget, update: VisitorUpdate) {
  const { profile: fields, name, avatar } = update;
  if (Object.keys(fields).length === 0 && !name && !avatar) return;
  const mine = (profile: DodavaviProfile) =>
    profile.visitorId === visitorId || (Boolean(customerId) && profile.dodavaviId === customerId);
  core.profiles.update((profile) => {
    if (!mine(profile)) return undefined;
    const next = mergeProfileUpdate(profile, { fields, name, avatar });
    rememberProfile(core.profiles.memo, next);
    return next;
  });
}

/** A visitor's flag, presence, name, avatar, page and identity reach every row and kept profile of that visitor. */
export function handleVisitorUpdate(core: WorkbenchCore, payload: FramePayload): void {
  const target = visitorUpdateTarget(payload);
  if (!target) return;
  const { visitorId, customerId } = target;
  const flag = readVisitorFlag(payload);
  if (flag) {
    const newest = newerVisitorFlag(core.flagMemo.get(visitorId), flag) ?? flag;
    core.flagMemo.set(visitorId, newest);
    const withFlag = (entry: ConversationItem) =>
      entry.visitorId === visitorId && millisOf(newest.updatedAt) >= millisOf(entry.visitorFlagUpdatedAt)
        ? { ...entry, visitorFlagColor: newest.color, visitorFlagUpdatedAt: newest.updatedAt }
        : entry;
    core.tabList = mapConversations(core.tabList, withFlag);
    core.cache = mapConversations(core.cache, withFlag);
    core.changed();
  }
  if (!carriesVisitorFields(payload)) return;
  const belongs = (row: ConversationItem) =>
    row.visitorId === visitorId || (Boolean(customerId) && row.dodavaviId === customerId);
  const update = readVisitorUpdate(payload);
  const manual = firstText(payload, ['visitorDisplayNameSource']) === 'manual';
  const styleKey = visitorStyleKey(payload);
  if (manual && core.tabList.some((row) => belongs(row) && visitorStyleKey(row) !== styleKey)) {
    // The silent load applies its own result and failure.
    void loadTab(core, core.tab, { silent: true });
  }
  const change = (row: ConversationItem): ConversationItem => {
    if (!belongs(row)) return row;
    const same = row.visitorId === visitorId;
    let next: ConversationItem = {
      ...row,
      visitor: mergeVisitorDisplayName(row.visitor, update.name) || row.visitor,
      visitorAvatarUrl: update.avatar || row.visitorAvatarUrl,
      visitorCurrentPage: update.profile.currentPage || update.currentPage || row.visitorCurrentPage,
    };
    if (same) {
      const presentation = mergeVisitorPresentation(row.visitorPresentation, update.presentation);
      if (presentation) next.visitorPresentation = presentation;
      const presence = mergeVisitorPresence(row, update.presence);
      next = { ...next, ...presence, visitorStatus: presence.visitorStatus ?? row.visitorStatus };
    }
    next = applyVisitorIdentity(next, payload, update.nested);
    const activity = row.id ? core.visitorActivity.get(row.id) : undefined;
    return activity ? applyVisitorActivity(next, activity) : next;
  };
  core.tabList = mapConversations(core.tabList, change);
  core.cache = mapConversations(core.cache, change);
  rememberFrame(core, payload, target);
  updateKeptProfiles(core, target, update);
  core.changed();
}
