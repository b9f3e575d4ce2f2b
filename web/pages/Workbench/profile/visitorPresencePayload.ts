import { formatDateTime } from '../../../core/text/time';
import { channelOrFallback } from '../model/conversationHelpers';
import { firstText, isRecord } from '../../../core/records/readers';
import { isoTimeOrUnset } from '../model/times';
import { mergeVisitorDisplayName } from '../../../core/identity/visitorNames';
import { mergeProfilePresence } from '../../../core/visitors/visitorPresence';
import { deriveVisitorPresentation, mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import { eventText } from '../../../core/visitors/eventLookups';
import { mergeTrailEvents } from '../../../core/visitors/trailEvents';
import type { DodavaviProfile } from './profileTypes';

const isEmpty = (value: unknown) =>
  value === undefined ||
  value === null ||
  (typeof value === 'string' && value.trim() === '') ||
  (Array.isArray(value) && value.length === 0);

/**
 * The profile fields a presence answer or a "visitor.update" frame really carries: spread over a
 * profile, it replaces only those.
 */
export function readVisitorPresencePayload(payload: unknown): Partial<DodavaviProfile> {
  if (!isRecord(payload)) return {};
  const lookups = [payload.data, payload.visitor, payload].filter(isRecord);
  const inner = isRecord(payload.payload) ? payload.payload : {};
  const lastSeenAt = isoTimeOrUnset(payload.lastSeenAt ?? payload.last_seen_at);
  const rawChannel = firstText(payload, ['channel']);
  const fields: Partial<DodavaviProfile> = {
    visitorPresentation: deriveVisitorPresentation(payload),
    email: firstText(payload, ['email']) || firstText(inner, ['email']),
    phone: firstText(payload, ['phone']) || firstText(inner, ['phone']),
    wechat: firstText(payload, ['wechat']) || firstText(inner, ['wechat']),
    status: (firstText(payload, ['status']) || firstText(payload, ['visitorStatus'])).toLowerCase(),
    visitorPresenceSource: firstText(payload, ['visitorPresenceSource', 'visitor_presence_source']),
    visitorPresenceUpdatedAt: isoTimeOrUnset(payload.visitorPresenceUpdatedAt ?? payload.visitor_presence_updated_at),
    lastSeen: lastSeenAt ? formatDateTime(lastSeenAt) : undefined,
    lastSeenAt,
    currentPage:
      firstText(payload, ['currentPage', 'pageUrl', 'page']) || eventText(lookups, ['url', 'pageUrl', 'currentPage']),
    pageTitle: eventText(lookups, ['pageTitle']),
    referrer: eventText(lookups, ['referrer']) || firstText(payload, ['referrer']),
    recentEvents: Array.isArray(payload.recentEvents) ? payload.recentEvents.filter(isRecord) : undefined,
    ...(rawChannel ? { channel: channelOrFallback(rawChannel), avatarChannel: rawChannel } : {}),
  };
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => !isEmpty(value)));
}

/** What a "visitor.update" frame brings to a kept profile of that visitor or customer. */
export interface ProfileUpdate {
  fields: Partial<DodavaviProfile>;
  name: string;
  avatar?: string;
}

/** The frame's fields over the profile; presence, presentation, name and events by their merge rules. */
export function mergeProfileUpdate(profile: DodavaviProfile, update: ProfileUpdate): DodavaviProfile {
  const { fields } = update;
  const presence = mergeProfilePresence(profile, fields);
  const next: DodavaviProfile = { ...profile, ...fields };
  for (const [key, value] of Object.entries(presence)) {
    if (value) (next as Record<string, unknown>)[key] = value;
    else delete (next as Record<string, unknown>)[key];
  }
  if (presence.lastSeenAt !== fields.lastSeenAt) next.lastSeen = profile.lastSeen;
  next.visitorPresentation = mergeVisitorPresentation(profile.visitorPresentation, fields.visitorPresentation);
  if (!next.visitorPresentation) delete next.visitorPresentation;
  next.name = mergeVisitorDisplayName(profile.name, update.name) || profile.name;
  if (update.avatar) next.avatarUrl = update.avatar;
  if (fields.recentEvents) next.recentEvents = mergeTrailEvents(fields.recentEvents, profile.recentEvents ?? []);
  return next;
}
