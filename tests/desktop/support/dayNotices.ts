/**
 * The notice probe of a working day: with the window out of sight and the traffic paused, a few
 * events the notice rules call a toast for (visitor messages across a reconnect, a transfer, a
 * queued visitor), then the toasts shown are compared with them: each once, and no other.
 */
import { cutAndAwaitReconnect, BROWSER_AGENT, DESKTOP_AGENT } from './dayTraffic';
import type { DayServer, ServerConversation } from './dayServer';
import type { FakeNotifications } from './sessionServices';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

interface ExpectedToast {
  what: string;
  matches: (summary: string, body: string) => boolean;
}

export interface NoticeFault {
  probe: string;
  missing: string[];
  repeated: string[];
  unexpected: string[];
}

async function activeOf(server: DayServer, claimed: ReadonlyMap<string, string>, agentId: string) {
  const found: ServerConversation[] = [];
  for (const [id, owner] of [...claimed].reverse()) {
    if (owner !== agentId) continue;
    const conversation = await server.conversation(id);
    if (conversation?.status === 'active' && conversation.assignedAgentId === agentId) found.push(conversation);
    if (found.length === 3) break;
  }
  return found;
}

export async function noticeProbe(
  label: string,
  server: DayServer,
  notifications: FakeNotifications,
  claimed: Map<string, string>,
): Promise<NoticeFault | undefined> {
  const shownBefore = notifications.calls().filter((call) => call.method === 'Notify').length;
  const expected: ExpectedToast[] = [];
  const mine = await activeOf(server, claimed, DESKTOP_AGENT);
  for (const [index, conversation] of mine.slice(0, 2).entries()) {
    // The second message comes after a reconnect: what the client catches up must not repeat the
    // first. Waits on both sides let the badges settle (read at most a second after a message, a
    // second after a reconnect), so that the unread count rises neither while the connection is down
    // nor before the reconnect's own read: the rules then call for no reconnect summary.
    if (index === 1) {
      await sleep(3000);
      await cutAndAwaitReconnect(server, DESKTOP_AGENT, 'drop');
      await sleep(3000);
    }
    const content = `提醒核对 ${label}-${index}`;
    await server.control(`conversations/${conversation.id}/visitor-message`, { content });
    expected.push({
      what: `message ${content}`,
      matches: (summary, body) => summary === '收到新消息' && body.endsWith(`：${content}`),
    });
  }
  const theirs = (await activeOf(server, claimed, BROWSER_AGENT))[0];
  if (theirs) {
    const moved = await server.api(BROWSER_AGENT, 'POST', `/conversations/${theirs.id}/transfer`, {
      toAgentId: DESKTOP_AGENT,
    });
    if (moved) {
      claimed.set(theirs.id, DESKTOP_AGENT);
      expected.push({
        what: `transfer of ${theirs.id}`,
        matches: (summary) => summary === '收到转接客户',
      });
    }
  }
  const name = `核对访客${label}`;
  await server.control('visitors/arrive', { name });
  expected.push({
    what: `arrival of ${name}`,
    matches: (summary, body) => summary.startsWith('有新访客') && body.startsWith(name),
  });

  const shown = () =>
    notifications
      .calls()
      .filter((call) => call.method === 'Notify')
      .slice(shownBefore)
      .map((call) => ({ summary: call.summary ?? '', body: call.body ?? '' }));
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    const toasts = shown();
    if (expected.every((toast) => toasts.some(({ summary, body }) => toast.matches(summary, body)))) break;
    await sleep(250);
  }
  await sleep(3000); // room for a repeat to show itself
  const toasts = shown();
  const fault: NoticeFault = {
    probe: label,
    missing: expected
      .filter((toast) => !toasts.some(({ summary, body }) => toast.matches(summary, body)))
      .map((t) => t.what),
    repeated: expected
      .filter((toast) => toasts.filter(({ summary, body }) => toast.matches(summary, body)).length > 1)
      .map((t) => t.what),
    unexpected: toasts
      .filter(({ summary, body }) => !expected.some((toast) => toast.matches(summary, body)))
      .map(({ summary, body }) => `${summary} / ${body}`),
  };
  return fault.missing.length + fault.repeated.length + fault.unexpected.length > 0 ? fault : undefined;
}
