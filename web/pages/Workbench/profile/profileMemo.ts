import { applyVisitorIdentity, visitorStyleKey } from '../../../core/identity/visitorIdentity';
import type { ConversationItem } from '../model/conversationTypes';
import { mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import { conversationWithProfile } from './conversationWithProfile';
import { refreshProfilePresence } from './profilePresence';
import type { DodavaviProfile } from './profileTypes';

/** The newest profile of each customer and visitor, by identity style: names set meanwhile outlive list reloads. */
export type ProfileMemo = Map<string, DodavaviProfile>;

const customerKey = (style: string, id: string | undefined) => (id ? `${style}:customer:${id}` : '');
const visitorKey = (style: string, id: string | undefined) => (id ? `${style}:visitor:${id}` : '');

/** The memo keys a profile is kept under: its customer's and its visitor's. */
export function profileMemoKeys(profile: DodavaviProfile): string[] {
  const style = visitorStyleKey(profile);
  return [customerKey(style, profile.dodavaviId), visitorKey(style, profile.visitorId)].filter(Boolean);
}

export function rememberProfile(memo: ProfileMemo, profile: DodavaviProfile): void {
  for (const key of profileMemoKeys(profile)) {
    const stored = memo.get(key);
    const next = refreshProfilePresence(profile, undefined, stored);
    if (stored && stored.visitorId === profile.visitorId) {
      const presentation = mergeVisitorPresentation(stored.visitorPresentation, profile.visitorPresentation);
      if (presentation) next.visitorPresentation = presentation;
    }
    memo.set(key, applyVisitorIdentity(next, profile, stored));
  }
}

/** The conversation with what the memo knows of its customer, else of its visitor. */
export function applyProfileMemo(memo: ProfileMemo, conversation: ConversationItem): ConversationItem {
  if (memo.size === 0) return conversation;
  const style = visitorStyleKey(conversation);
  const entry =
    memo.get(customerKey(style, conversation.dodavaviId)) ?? memo.get(visitorKey(style, conversation.visitorId));
  return entry ? conversationWithProfile(conversation, entry) : conversation;
}
