// Times the workbench's message view in the program's engine (a bare Qt WebEngine window,
// Chromium 102): a conversation of 20,000 messages opened to its first paint (its newest page,
// and again with all 20,000 held), a scroll back through 10 older pages, the heap it holds,
// 500 incoming messages within 1 s while the view sits at the bottom, and switches among 50
// open conversations. Goals: open under 300 ms, heap under 60 MB for the view, at the bottom
// after the burst, a switch under 100 ms. The real stores and view run against a fake server.
// From the repository root:
//   node scripts/bench-message-view.mjs
// Without a display the engine runs under xvfb-run; its window is built on first use.
import { printGoals, runPageBench } from './bench/pageBench.mjs';

const BIG = 20000;
const CONVERSATIONS = 50;

const entry = `
  import { App, ConfigProvider } from 'antd';
  import { createElement as h, useSyncExternalStore } from 'react';
  import { createRoot } from 'react-dom/client';
  import { ChatArea } from './web/pages/Workbench/messages/ChatArea';
  import { useChatHeaderActions } from './web/pages/Workbench/messages/chatHeaderActions';
  import { createMessageStore } from './web/pages/Workbench/messages/messageStore';
  import { createWorkbenchStore } from './web/pages/Workbench/store/workbenchStore';

  const AGENT = 'agent-1';
  const handlers = new Map();
  const now = Date.now();
  const at = (offset) => new Date(now - offset).toISOString();
  const conversation = (index) => ({
    id: 'c-' + index, status: 'active', assignedAgentId: AGENT, visitorId: 'v-' + index,
    visitorName: '访客' + index, visitorStatus: 'online', visitorLastSeenAt: at(1000), channel: 'web',
    lastMessage: '你好', startedAt: at(3_600_000), updatedAt: at(index * 1000), unreadCount: 0,
  });
  const conversations = Array.from({ length: ${CONVERSATIONS} }, (_, index) => conversation(index));
  const sizeOf = (id) => (id === 'c-0' ? ${BIG} : 200);
  /** Message \`index\` of a conversation, 0 the oldest; one every 40 s. */
  const messageRecord = (id, index, total) => {
    const agent = index % 3 === 0;
    const fields = {
      id: id + '-m-' + index, conversationId: id, senderType: agent ? 'agent' : 'visitor',
      senderName: agent ? '客服小王' : undefined, messageType: 'text',
      content: index % 10 === 0 ? '<p><b>活动</b>说明：请查看 https://example.com/a/' + index + '</p>' : id + ' 第' + index + '条消息，您好，请问有什么可以帮您？',
      sentAt: at((total - index) * 40_000),
    };
    if (index % 25 === 0) fields.quotedMessage = { id: id + '-m-' + (index - 1), senderType: 'visitor', messageType: 'text', content: '上一条' };
    if (agent && index % 51 === 0) fields.channelDelivery = { status: 'failed', error: 'errcode=45047 errmsg=out of response count limit' };
    return fields;
  };
  const listMessages = (id, params) => {
    const total = sizeOf(id);
    const offset = Number(params.offset) || 0;
    const data = [];
    for (let index = total - 1 - offset; index >= Math.max(0, total - offset - Number(params.limit)); index -= 1) {
      data.push(messageRecord(id, index, total));
    }
    return Promise.resolve({ ok: true, message: '', data });
  };

  const host = {};
  const messageStore = createMessageStore({
    listMessages,
    held: { read: (id) => host.store.getSnapshot().messages.get(id), write: (id, update) => host.store.updateMessages(id, update) },
    scope: () => host.store.getSnapshot().scope, token: () => 'token',
    selectedId: () => host.store.getSnapshot().selectedId, onMissing() {}, warn() {},
  });
  const deps = {
    api: {
      listConversationPage: () => Promise.resolve({ ok: true, message: '', data: { items: conversations, total: conversations.length, offset: 0, limit: 100 } }),
      getConversation: () => new Promise(() => undefined),
      listRatings: () => Promise.resolve({ ok: true, message: '', data: [] }),
      markConversationUnread: () => new Promise(() => undefined),
      saveVisitorName: () => new Promise(() => undefined),
      saveVisitorFlag: () => new Promise(() => undefined),
      getVisitorPresence: () => new Promise(() => undefined),
    },
    socket: {
      on(type, handler) { handlers.set(type, [...(handlers.get(type) ?? []), handler]); return () => undefined; },
      joinConversation: () => undefined,
    },
    clock: {
      now: () => Date.now(), setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (handle) => clearTimeout(handle),
      setInterval: () => 0, clearInterval: () => undefined, requestFrame: (run) => requestAnimationFrame(run),
    },
    identity: { scope: () => 'bench', token: () => 'token', agentId: () => AGENT },
    notices: { mayRaise: () => false, notifyConversationEvent() {}, notifyIncomingMessage() {}, dismissConversationNotices() {} },
    page: {
      isHidden: () => false, hasAttention: () => true, onWorkbenchRoute: () => true,
      replaceQuery() {}, currentQuery: () => '?tab=mine', errorToast() {}, successToast() {}, warningToast() {},
      warn() {}, focusWindow() {},
    },
    messages: messageStore,
  };
  const store = createWorkbenchStore(deps, 'mine');
  store.start(); // as the page does once it commits: the store listens to the socket from here
  host.store = store;

  // The header shows the buttons of an assigned conversation, as on the page; its actions do nothing here.
  const idle = () => undefined;
  const headerInput = {
    tab: 'mine', agentId: AGENT,
    actions: { confirmClose: idle, moveToRecent: idle, claimSelected: () => Promise.resolve(), confirmBlock: idle, confirmUnblock: idle },
    flags: { tagEdit: undefined, archiveSaving: false },
    dialogs: { openTag: idle, removeTag: idle, openTransfer: idle, openRating: idle },
    detail: { ticketCreatePermitted: true, openCreateTicket: idle, openVisitorTrail: idle, openRemarkEditor: idle },
    blockStatus: () => idle,
  };

  function Bench() {
    const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
    const selected = snapshot.tabList.find((row) => row.id === snapshot.selectedId);
    const header = useChatHeaderActions(selected && { ...headerInput, selected });
    return h('div', { style: { height: '860px', width: '760px', display: 'flex', flexDirection: 'column' } },
      selected ? h(ChatArea, { key: selected.id, conversation: selected, tab: 'mine', messages: snapshot.messages.get(selected.id),
        messageStore, presenceNow: snapshot.presenceNow, presenceClock: store.presenceClock, interactionPending: false, canReplyToVisitor: true,
        header }) : null);
  }

  // A render that throws unmounts the view: the waits below end with its error instead of waiting forever.
  let failure;
  window.addEventListener('error', (event) => { failure ??= event.error ?? new Error(event.message); });
  const frame = () => (failure ? Promise.reject(failure) : new Promise((done) => requestAnimationFrame(done)));
  const pause = (ms) => (failure ? Promise.reject(failure) : new Promise((done) => setTimeout(done, ms)));
  /** The heap in use, garbage not yet collected included: an upper bound of what the view holds. */
  const heap = () => performance.memory?.usedJSHeapSize ?? 0;
  /** The server writes its times to the nanosecond; the digits below the millisecond tell a burst apart. */
  const nanoTime = (serial) => new Date().toISOString().replace('Z', String(serial).padStart(6, '0') + 'Z');
  const push = (type, value) => { for (const handler of handlers.get(type) ?? []) handler(value); };
  const body = () => document.querySelector('.MessageView_chatBody');
  const distance = () => { const b = body(); return b ? b.scrollHeight - b.clientHeight - b.scrollTop : Infinity; };
  const painted = (text) => [...document.querySelectorAll('.MessageView_msgRow')].some((row) => row.textContent.includes(text));
  /** Milliseconds from \`started\` (the call, unless given) to the first frame after \`ready\` holds. */
  async function untilPainted(ready, started = performance.now()) {
    while (!ready()) await frame();
    await frame();
    return performance.now() - started;
  }

  async function run() {
    const root = document.createElement('div');
    document.body.style.margin = '0';
    document.body.append(root);
    createRoot(root).render(h(ConfigProvider, null, h(App, null, h(Bench))));
    store.setScope('bench');
    while (store.getSnapshot().tabList.length < ${CONVERSATIONS}) await pause(20);
    await pause(500);
    const heapBase = heap();

    // Open: the newest page of the big conversation.
    const newest = 'c-0 第' + (${BIG} - 1) + '条消息';
    let started = performance.now();
    store.selectConversation('c-0');
    const openMs = await untilPainted(() => painted(newest), started);

    // Scroll back 10 pages.
    const scrollStarted = performance.now();
    for (let page = 1; page <= 10; page += 1) {
      const wanted = (page + 1) * 20;
      body().scrollTop = 0;
      body().dispatchEvent(new Event('scroll'));
      while ((store.getSnapshot().messages.get('c-0')?.length ?? 0) < wanted) await frame();
      await frame();
    }
    const scrollBackMs = performance.now() - scrollStarted;
    const keptPlace = body().scrollTop > 24;

    // The whole conversation held, opened afresh.
    store.selectConversation('c-1');
    await untilPainted(() => painted('c-1 第199条消息'));
    // Held as a page load holds them: normalised, then merged (the server's records are not kept).
    const { normalizeMessage, mergeMessages } = window.__benchModels;
    const held = (index) => ({ ...normalizeMessage(messageRecord('c-0', index, ${BIG})), conversationId: 'c-0' });
    store.updateMessages('c-0', () => mergeMessages([], Array.from({ length: ${BIG} }, (_, index) => held(index))));
    await pause(300);
    started = performance.now();
    store.selectConversation('c-0');
    const openHeldMs = await untilPainted(() => painted(newest), started);
    await pause(1000);
    const heapHeld = heap();

    // 500 incoming messages within 1 s, at the bottom.
    let farthest = 0;
    let longestFrame = 0;
    let last = performance.now();
    const burstStarted = performance.now();
    for (let sent = 0; sent < 500; ) {
      await frame();
      const time = performance.now();
      longestFrame = Math.max(longestFrame, time - last);
      last = time;
      farthest = Math.max(farthest, distance());
      const due = Math.min(500, Math.ceil(((time - burstStarted) / 1000) * 500));
      for (; sent < due; sent += 1) {
        push('message.new', { conversationId: 'c-0', message: { id: 'burst-' + sent, conversationId: 'c-0', senderType: 'visitor', messageType: 'text', content: '新消息 ' + sent, createdAt: nanoTime(sent) } });
      }
    }
    await untilPainted(() => painted('新消息 499'));
    const burstMs = performance.now() - burstStarted;
    await frame();
    const endDistance = distance();

    // Switches among 50 open conversations.
    for (let index = 1; index < ${CONVERSATIONS}; index += 1) {
      store.selectConversation('c-' + index);
      await untilPainted(() => painted('c-' + index + ' 第199条消息'));
    }
    const switches = [];
    for (let round = 0; round < 2; round += 1) {
      for (let index = 1; index < ${CONVERSATIONS}; index += 1) {
        const id = 'c-' + ((index * 7) % ${CONVERSATIONS} || 1);
        started = performance.now();
        store.selectConversation(id);
        switches.push(await untilPainted(() => painted(id + ' 第199条消息'), started));
      }
    }
    switches.sort((a, b) => a - b);
    return {
      openMs, scrollBackMs, keptPlace, openHeldMs,
      heapBaseMb: heapBase / 1048576, heapHeldMb: heapHeld / 1048576,
      burstMs, farthestDuringBurst: farthest, endDistance, longestFrame,
      switchMedianMs: switches[switches.length >> 1], switchMaxMs: switches[switches.length - 1],
      rowsDrawn: document.querySelectorAll('.MessageView_msgRow').length,
    };
  }
  window.runMessageView = run;
`;

const figures = await runPageBench(
  `${entry}
  import { normalizeMessage } from './web/pages/Workbench/model/normalizeMessage';
  import { mergeMessages } from './web/pages/Workbench/model/messageBatchMerge';
  window.__benchModels = { normalizeMessage, mergeMessages };`,
  { outdir: 'build/bench-message-view', run: 'runMessageView' },
);

const goals = [
  ['open (newest page) to first paint', figures.openMs, 'ms', (value) => value < 300, '< 300 ms'],
  ['open with 20,000 messages held', figures.openHeldMs, 'ms', (value) => value < 300, '< 300 ms'],
  ['scroll back 10 pages', figures.scrollBackMs, 'ms'],
  ['heap before', figures.heapBaseMb, 'MB'],
  [
    'heap with 20,000 messages held and shown',
    figures.heapHeldMb,
    'MB',
    (value) => value - figures.heapBaseMb < 60,
    '< 60 MB above before',
  ],
  ['500 incoming in 1 s: all painted after', figures.burstMs, 'ms'],
  ['distance to the bottom after the burst', figures.endDistance, 'px', (value) => value <= 80, '≤ 80 px'],
  ['farthest from the bottom during the burst', figures.farthestDuringBurst, 'px'],
  ['longest frame during the burst', figures.longestFrame, 'ms'],
  ['switch among 50 conversations (median)', figures.switchMedianMs, 'ms', (value) => value < 100, '< 100 ms'],
  ['switch among 50 conversations (slowest)', figures.switchMaxMs, 'ms'],
];
console.log(
  `engine: Qt WebEngine bare window; ${BIG} messages, ${CONVERSATIONS} conversations (${figures.rowsDrawn} rows drawn, place kept on prepend: ${figures.keptPlace})`,
);
if (!printGoals(goals) || !figures.keptPlace) process.exitCode = 1;
