import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';
import { normalizeMessage } from '../model/normalizeMessage';
import { FRAME_BUDGET_MS } from './frameBuffer';
import { createWorkbenchStore } from './workbenchStore';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const seen = (ago: number) => new Date(NOW - ago).toISOString();

/** A workbench whose first 聊天 page holds the given records. */
async function loaded(records: unknown[], total = records.length, tab: 'mine' | 'queue' = 'mine') {
  const bench = fakeWorkbench(tab);
  bench.store.setScope(SCOPE);
  bench.server.answerPage(records, total);
  await settle();
  return bench;
}

describe('listening', () => {
  it('listens to the socket only between start and dispose, so an uncommitted store holds nothing', () => {
    const bench = fakeWorkbench();
    const listening = bench.listeners();
    expect(listening).toBeGreaterThan(0);
    bench.store.dispose();
    expect(bench.listeners()).toBe(0);
    createWorkbenchStore(bench.deps, 'mine');
    expect(bench.listeners()).toBe(0);
    bench.store.start();
    bench.store.start();
    expect(bench.listeners()).toBe(listening);
    expect(vi.getTimerCount()).toBe(2);
  });
});

describe('presence clock', () => {
  const seenAgo = (ms: number) => ({ visitorStatus: 'online', visitorLastSeenAt: new Date(NOW - ms).toISOString() });

  it.each([
    ['nothing when every row is judged as before', {}, false],
    ['a snapshot when a visitor passes out of the shown presence window', seenAgo(9 * 60_000 + 45_000), true],
    ['a snapshot when a visitor passes out of the acting presence window', seenAgo(75_000), true],
  ])('a tick reaches the clock texts and publishes %s', async (_case, presence, published) => {
    const bench = await loaded([conversation('a', presence)]);
    const before = bench.snapshot;
    const publishes = bench.publishes.count;
    const ticks = vi.fn();
    bench.store.presenceClock.subscribe(ticks);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(ticks).toHaveBeenCalledTimes(1);
    expect(bench.store.presenceClock.getSnapshot()).toBe(before.presenceNow + 30_000);
    expect(bench.publishes.count - publishes).toBe(published ? 1 : 0);
    expect(bench.snapshot.presenceNow).toBe(published ? before.presenceNow + 30_000 : before.presenceNow);
    if (!published) expect(bench.snapshot).toBe(before);
  });

  it('takes the time of the last tick along with the next change of anything else', async () => {
    const bench = await loaded([conversation('a')]);
    const start = bench.snapshot.presenceNow;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(bench.snapshot.presenceNow).toBe(start);
    bench.store.setKeyword('访客');
    expect(bench.snapshot.presenceNow).toBe(start + 30_000);
  });

  it('stands still while the page is hidden and catches up when it is shown again', async () => {
    const bench = await loaded([conversation('a')]);
    let hidden = false;
    bench.page.isHidden = () => hidden;
    const clock = bench.store.presenceClock;
    const start = clock.getSnapshot();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(clock.getSnapshot()).toBe(start + 30_000);
    hidden = true;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(clock.getSnapshot()).toBe(start + 30_000);
    hidden = false;
    bench.store.attentionChanged('visibility');
    expect(clock.getSnapshot()).toBe(Date.now());
  });
});

describe('list loading', () => {
  it('applies the first page, selects the first active conversation and joins it', async () => {
    const bench = await loaded([conversation('q', { status: 'queue', assignedAgentId: '' }), conversation('a')]);
    expect(bench.ids()).toEqual(['a']);
    expect(bench.snapshot.selectedId).toBe('a');
    expect(bench.snapshot.pending).toBe(false);
    expect(bench.deps.socket.joinConversation).toHaveBeenCalledWith('a');
  });

  it('drops a foreground answer that a newer load overtook', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    void bench.store.refreshList(); // skipped: the foreground load runs
    bench.store.changeTab('queue');
    bench.store.changeTab('mine');
    const first = bench.server.pages[0];
    const second = bench.server.pages.at(-1);
    expect(first?.signal?.aborted).toBe(true);
    second?.resolve({ ok: true, message: '', data: { items: [conversation('new')], total: 1 } });
    first?.resolve({ ok: true, message: '', data: { items: [conversation('old')], total: 1 } });
    bench.server.pages.splice(0);
    await settle();
    expect(bench.ids()).toEqual(['new']);
  });

  it.each([
    ['a complete page drops what it no longer holds', 1, ['b']],
    ['an incomplete page drops nothing', 40, ['b', 'a']],
  ])('%s', async (_, total, expected) => {
    const queued = { status: 'queue', assignedAgentId: '' };
    const a = conversation('a', queued);
    const b = conversation('b', queued);
    const bench = await loaded([b, a], 2, 'queue');
    void bench.store.refreshList();
    bench.server.answerPage([b], total);
    await settle();
    await settle();
    expect(bench.ids()).toEqual(expected);
  });

  it('keeps a conversation closed here closed when a page still shows it open', async () => {
    const bench = await loaded([conversation('a', { unreadCount: 3 })]);
    bench.push('conversation.closed', conversation('a', { status: 'closed', closedAt: new Date(NOW).toISOString() }));
    bench.frame();
    void bench.store.refreshList();
    bench.server.answerPage([conversation('a', { unreadCount: 5 })]);
    await settle();
    expect(bench.snapshot.cache.find((item) => item.id === 'a')).toMatchObject({ status: 'closed', unread: 0 });
  });

  it('reads a requested conversation singly; a 404 removes it and the selection moves on', async () => {
    const bench = fakeWorkbench();
    bench.store.applyQuery('?tab=mine&conversationId=gone');
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    expect(bench.server.singles.map((single) => single.id)).toEqual(['gone']);
    bench.server.failSingle(404);
    await settle();
    expect(bench.snapshot.requestedId).toBe('');
    expect(bench.snapshot.selectedId).toBe('a');
    expect(bench.notices.dismissConversationNotices).toHaveBeenCalledWith('gone');
  });

  it.each([
    ['the same page keeps every row and the list', {}, { a: true, b: true }],
    ['a new unread count replaces only that row', { unreadCount: 2 }, { a: false, b: true }],
    [
      'a later last-seen time of an online visitor keeps every row and the list',
      { visitorLastSeenAt: seen(0) },
      { a: true, b: true },
    ],
  ])('a silent refresh: %s', async (_name, change, kept) => {
    const online = { visitorStatus: 'online', visitorLastSeenAt: seen(20_000) };
    const records = [conversation('a', online), conversation('b', online)];
    const bench = await loaded(records);
    const before = bench.snapshot;
    const published = bench.publishes.count;
    void bench.store.refreshList();
    bench.server.answerPage([{ ...records[0], ...change }, records[1]]);
    await settle();
    const after = bench.snapshot;
    expect(after === before).toBe(Object.values(kept).every(Boolean));
    expect(bench.publishes.count > published).toBe(!Object.values(kept).every(Boolean));
    const keptRows = (list: 'tabList' | 'cache') =>
      Object.fromEntries(after[list].map((row) => [row.id, before[list].includes(row)]));
    const unchanged = Object.values(kept).every(Boolean);
    expect([keptRows('tabList'), keptRows('cache')]).toEqual([kept, kept]);
    expect([after.tabList === before.tabList, after.cache === before.cache]).toEqual([unchanged, unchanged]);
  });

  it('keeps the paged-in offset through a silent refresh of the first page', async () => {
    const bench = await loaded([conversation('a')], 60);
    const more = bench.store.loadMore();
    bench.server.answerPage([conversation('b')], 60, 20);
    expect(await more).toMatchObject({ advanced: true, nextOffset: 2 });
    void bench.store.refreshList();
    bench.server.answerPage([conversation('a')], 60);
    await settle();
    expect(bench.snapshot.paging.nextOffset).toBe(2);
  });
});

describe('read marks', () => {
  const readUpTo = seen(60_000);
  const unreadOf = (bench: Awaited<ReturnType<typeof loaded>>) =>
    [bench.snapshot.tabList, bench.snapshot.cache].map((list) => list.find((item) => item.id === 'a')?.unread);

  it.each([
    ['a page asked for before the read brings back no count of what was read', readUpTo, false, 0],
    ['a page with a newer visitor message brings its count', seen(1_000), false, 3],
    ['after 设为未读 the server count holds again', readUpTo, true, 3],
  ])('%s', async (_, lastVisitorMessageAt, markedUnread, expected) => {
    const bench = await loaded([conversation('a', { unreadCount: 2, lastVisitorMessageAt: readUpTo })]);
    bench.store.clearUnread('a');
    if (markedUnread) await bench.store.markUnread(bench.snapshot.tabList[0]!);
    void bench.store.refreshList();
    bench.server.answerPage([conversation('a', { unreadCount: 3, lastVisitorMessageAt })]);
    await settle();
    expect(unreadOf(bench)).toEqual([expected, expected]);
  });
});

describe('realtime frames', () => {
  const visitorMessage = (id: string) => ({
    conversationId: 'b',
    message: {
      id,
      conversationId: 'b',
      from: 'visitor',
      senderType: 'visitor',
      content: '在吗',
      createdAt: new Date(NOW).toISOString(),
    },
  });

  it('counts the same visitor message delivered twice once and raises one notice', async () => {
    const bench = await loaded([conversation('b'), conversation('a')]);
    bench.store.selectConversation('a');
    bench.push('message.new', visitorMessage('m-1'));
    bench.push('message.new', visitorMessage('m-1'));
    bench.push('message.new', visitorMessage('m-2'));
    bench.frame();
    expect(bench.snapshot.tabList.find((item) => item.id === 'b')?.unread).toBe(2);
    expect(bench.notices.notifyIncomingMessage).toHaveBeenCalledTimes(2);
    expect(bench.snapshot.messages.get('b')).toHaveLength(2);
    expect(bench.ids()[0]).toBe('b');
  });

  it('notifies a visitor message that a load of its conversation brought in before its frame applied', async () => {
    const bench = await loaded([conversation('b'), conversation('a')]);
    bench.store.selectConversation('a');
    bench.store.updateMessages('b', () => [normalizeMessage(visitorMessage('m-1').message)]);
    bench.push('message.new', visitorMessage('m-1'));
    bench.frame();
    expect(bench.notices.notifyIncomingMessage).toHaveBeenCalledTimes(1);
    expect(bench.snapshot.messages.get('b')).toHaveLength(1);
    expect(bench.snapshot.tabList.find((item) => item.id === 'b')?.unread).toBe(0);
  });

  it("raises a frame's notices inside one notice batch, so that they are remembered together", async () => {
    const bench = await loaded([conversation('b'), conversation('a')]);
    bench.store.selectConversation('a');
    const depths: number[] = [];
    bench.notices.notifyIncomingMessage.mockImplementation(() => depths.push(bench.notices.batchDepth));
    const before = bench.notices.batches;
    for (const id of ['m-1', 'm-2', 'm-3']) bench.push('message.new', visitorMessage(id));
    bench.frame();
    expect(depths).toEqual([1, 1, 1]);
    expect(bench.notices.batches).toBe(before + 1);
  });

  it('names the visitor of a notice from the frame while the list does not hold the conversation yet', async () => {
    const bench = await loaded([conversation('a')]);
    const { message } = visitorMessage('m-1');
    bench.push('message.new', { conversationId: 'b', message: { ...message, senderName: '桌面访客' } });
    bench.frame();
    expect(bench.notices.notifyIncomingMessage).toHaveBeenCalledWith(expect.objectContaining({ visitor: '桌面访客' }));
  });

  it('applies a burst of frames with one publish', async () => {
    const bench = await loaded([conversation('a')]);
    const before = bench.publishes.count;
    for (let index = 0; index < 50; index += 1)
      bench.push('conversation.new', conversation(`n-${index}`, { status: 'queue', assignedAgentId: '' }));
    expect(bench.publishes.count).toBe(before);
    bench.frame();
    expect(bench.publishes.count).toBe(before + 1);
    expect(bench.snapshot.cache).toHaveLength(51);
    expect(bench.notices.notifyConversationEvent).toHaveBeenCalledTimes(50);
  });

  it('reaches the same list when a burst is split across animation frames', async () => {
    const records = Array.from({ length: 10 }, (_, index) => conversation(`c-${index}`));
    const burst = Array.from({ length: 40 }, (_, index) => {
      const id = `c-${(index * 7) % 10}`;
      const at = new Date(NOW + index * 1000).toISOString();
      if (index % 4 === 3)
        return ['conversation.assigned', conversation(id, { updatedAt: at, lastMessage: `更新 ${index}` })] as const;
      const message = { id: `m-${index}`, conversationId: id, senderType: 'visitor', content: `新消息 ${index}` };
      return ['message.new', { conversationId: id, message: { ...message, createdAt: at } }] as const;
    });
    const rows = (bench: Awaited<ReturnType<typeof loaded>>) =>
      bench.snapshot.tabList.map(({ id, lastMessage, unread }) => ({ id, lastMessage, unread }));

    const whole = await loaded(records);
    for (const [type, payload] of burst) whole.push(type, payload);
    whole.frame();
    const split = await loaded(records);
    // On this store's clock each applied frame takes a third of the animation frame's budget.
    const now = split.deps.clock.now;
    let spent = 0;
    split.deps.clock.now = () => now() + (spent += FRAME_BUDGET_MS / 3);
    const before = split.publishes.count;
    for (const [type, payload] of burst) split.push(type, payload);
    split.allFrames();

    expect(split.publishes.count - before).toBeGreaterThan(3);
    expect(rows(split)).toEqual(rows(whole));
    expect(split.snapshot.messages).toEqual(whole.snapshot.messages);
  });

  it.each([
    ['an older queue copy of an active conversation is ignored', '2026-03-05T00:00:00Z', 'active', 'mine'],
    ['a newer queue copy takes the view to 排队', '2026-03-05T02:00:00Z', 'queue', 'queue'],
  ])('%s', async (_, updatedAt, status, tab) => {
    const bench = await loaded([conversation('a')]);
    bench.push('queue.updated', { ...conversation('a'), status: 'queue', assignedAgentId: '', updatedAt });
    bench.frame();
    expect(bench.snapshot.cache.find((item) => item.id === 'a')?.status).toBe(status);
    expect(bench.snapshot.tab).toBe(tab);
  });

  it('removes a queued conversation assigned to another agent and refreshes silently', async () => {
    const bench = fakeWorkbench('queue');
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('q', { status: 'queue', assignedAgentId: '' })]);
    await settle();
    bench.push('conversation.assigned', conversation('q', { status: 'active', assignedAgentId: 'agent-9' }));
    bench.frame();
    expect(bench.ids('cache')).toEqual([]);
    expect(bench.server.pages).toHaveLength(1);
  });

  it('raises no new-visitor notice for a conversation already held, nor twice', async () => {
    const bench = await loaded([conversation('a')]);
    bench.push('conversation.new', conversation('a'));
    bench.push('conversation.new', conversation('n', { status: 'queue', assignedAgentId: '' }));
    bench.push('conversation.new', conversation('n', { status: 'queue', assignedAgentId: '' }));
    bench.frame();
    expect(bench.notices.notifyConversationEvent).toHaveBeenCalledTimes(1);
  });

  it('archives the selected 聊天 conversation and selects the next grouped row', async () => {
    const bench = await loaded([conversation('b'), conversation('a')]);
    bench.store.selectConversation('b');
    bench.push('conversation.archived', { archivedConversationIds: ['b'], archivedAt: new Date(NOW).toISOString() });
    bench.frame();
    expect(bench.ids()).toEqual(['a']);
    expect(bench.snapshot.selectedId).toBe('a');
  });

  it('shares one single read between two frames about the same unknown conversation', async () => {
    const bench = await loaded([conversation('a')]);
    bench.push('message.new', { conversationId: 'x', message: { id: 'm', from: 'agent', content: 'hi' } });
    bench.push('message.new', { conversationId: 'x', message: { id: 'm2', from: 'agent', content: 'hi' } });
    bench.frame();
    bench.server.answerPage([conversation('a')]);
    await settle();
    expect(bench.server.singles.filter((single) => single.id === 'x')).toHaveLength(1);
  });

  it('collapses identity-style frames within 200 ms into one silent reload', async () => {
    const bench = await loaded([conversation('a')]);
    for (let index = 0; index < 3; index += 1) bench.push('visitor.identity.settings.updated', { styleId: 's' });
    bench.frame();
    await vi.advanceTimersByTimeAsync(250);
    expect(bench.server.pages).toHaveLength(1);
  });
});

describe('scheduled refreshes', () => {
  /** A loaded workbench whose system inbox records each silent load it is asked for. */
  async function withSystemInbox() {
    const bench = await loaded([conversation('a')]);
    const systemLoads: boolean[] = [];
    bench.store.onSystemRefresh(({ force }) => {
      systemLoads.push(force);
      return Promise.resolve();
    });
    return { bench, systemLoads };
  }

  it('loads the system inbox with every list refresh, forced only after a reconnect', async () => {
    const { bench, systemLoads } = await withSystemInbox();
    await vi.advanceTimersByTimeAsync(30_000);
    bench.server.answerPage([conversation('a')]);
    await settle();
    bench.push('connected', true);
    bench.frame();
    bench.server.answerPage([conversation('a')]);
    await settle();
    expect(systemLoads).toEqual([false, true]);
  });

  it('after a reconnect, every held conversation but the open one reads its newest page afresh', async () => {
    const bench = await loaded([conversation('a'), conversation('b')]);
    for (const id of ['a', 'b']) bench.store.updateMessages(id, () => []);
    bench.push('connected', true);
    bench.frame();
    expect(bench.snapshot.selectedId).toBe('a');
    expect(bench.deps.messages.markMissedWhileOffline).toHaveBeenCalledWith(['b']);
    expect(bench.deps.messages.loadNewestAfterRunning).toHaveBeenCalledWith('a');
  });

  it('while a refresh runs, only a reconnect reaches the system inbox', async () => {
    const { bench, systemLoads } = await withSystemInbox();
    await vi.advanceTimersByTimeAsync(30_000);
    bench.store.attentionChanged('visibility');
    bench.push('connected', true);
    bench.frame();
    expect(systemLoads).toEqual([false, true]);
  });
});
