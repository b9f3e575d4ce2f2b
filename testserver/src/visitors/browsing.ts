import type { Visitor } from '../data/types';
import type { ServerState } from '../state';
import { conflict, found, stamp } from '../routes/access';
import { announceVisitor } from '../routes/conversationFrames';
import { newVisitor, SITE, type ArrivalInput } from './visitorActions';

/**
 * What a visitor does on the merchant's site without chatting: opening it, moving from page to
 * page and leaving. Each step stores the visitor's presence with its own time and sends
 * "visitor.update", which the merchant's visitor lists follow.
 */

const visitorOf = (state: ServerState, id: string): Visitor =>
  found(
    state.data.visitors.find((visitor) => visitor.id === id),
    '访客',
  );

const pageAddress = (page: string) =>
  /^https?:\/\//.test(page) ? page : `${SITE}${page.startsWith('/') ? page : `/${page}`}`;

function openPage(visitor: Visitor, page: string, at: string): void {
  const url = pageAddress(page);
  const title = `Velmora · ${new URL(url).pathname}`;
  visitor.pages.push({ url, title, at });
  Object.assign(visitor, { currentPage: url, pageTitle: title });
}

/** A visitor opens the site: a new visitor, or a known one coming back. */
export function visitorBrowses(state: ServerState, input: ArrivalInput = {}): Visitor {
  const merchantId = input.merchantId ?? state.data.merchants[0]?.id ?? '';
  const known = input.visitorId ? visitorOf(state, input.visitorId) : undefined;
  const visitor = known ?? newVisitor(state, input, merchantId);
  const at = stamp(state);
  if (known && input.page) openPage(visitor, input.page, at);
  Object.assign(visitor, { online: true, status: 'browsing', lastSeenAt: at, updatedAt: at });
  announceVisitor(state, visitor);
  return visitor;
}

/** The visitor on line opens another page of the site (a path, or a full address). */
export function visitorViewsPage(state: ServerState, visitorId: string, page: string): Visitor {
  const visitor = visitorOf(state, visitorId);
  if (!visitor.online) throw conflict('访客已离线', 'VISITOR_OFFLINE');
  const at = stamp(state);
  openPage(visitor, page, at);
  Object.assign(visitor, { lastSeenAt: at, updatedAt: at });
  announceVisitor(state, visitor);
  return visitor;
}

/** The visitor closes the site; an open conversation stays with its agent. */
export function visitorDeparts(state: ServerState, visitorId: string): Visitor {
  const visitor = visitorOf(state, visitorId);
  const at = stamp(state);
  Object.assign(visitor, { online: false, status: 'offline', lastSeenAt: at, updatedAt: at });
  announceVisitor(state, visitor);
  return visitor;
}

/** An agent invited the visitor to chat: the widget shows the invitation. */
export function visitorInvited(state: ServerState, visitor: Visitor): void {
  const at = stamp(state);
  Object.assign(visitor, { status: 'invited', lastSeenAt: at, updatedAt: at });
  announceVisitor(state, visitor);
}
