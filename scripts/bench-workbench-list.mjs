// Times the workbench's conversation list in the program's engine (a bare Qt WebEngine window,
// Chromium 102): 5,000 conversations in 聊天, then a burst of 2,000 realtime frames (new visitor
// messages and updated conversations). It reports the time until the burst is applied and
// rendered (goal 1,000 ms), the longest frame while it runs (goal 50 ms), the frame rate of a
// scroll through the list (goal 60 fps) and the heap before and after (goal: back to its level,
// read after a collection; the part of it that is the burst's new messages is told apart).
// The real store, buffer and list component run against a fake server. From the repository root:
//   node scripts/bench-workbench-list.mjs [--profile FILE]
// --profile writes the engine's CPU profile of the run (summed up by scripts/bench/profileSummary.mjs).
// Without a display the engine runs under xvfb-run; its window is built on first use.
import { resolve } from 'node:path';
import { printGoals, runPageBench } from './bench/pageBench.mjs';

const CONVERSATIONS = 5000;
const FRAMES = 2000;
const profileArgument = process.argv.indexOf('--profile');
const profilePath = profileArgument > 0 ? resolve(process.argv[profileArgument + 1]) : undefined;

const entry = `
  import { App, ConfigProvider } from 'antd';
  import { createElement as h, useMemo, useSyncExternalStore } from 'react';
  import { createRoot } from 'react-dom/client';
  import { ConversationList } from './web/pages/Workbench/components/ConversationList';
  import { ListRows } from './web/pages/Workbench/listView/listRows';
  import { createWorkbenchStore } from './web/pages/Workbench/store/workbenchStore';

  const AGENT = 'agent-1';
  const handlers = new Map();
  const now = Date.now();
  const at = (offset) => new Date(now - offset).toISOString();
  const record = (index) => ({
    id: 'c-' + index,
    status: 'active',
    assignedAgentId: AGENT,
    visitorId: 'v-' + index,
    visitorName: '访客' + index,
    visitorStatus: 'online',
    visitorLastSeenAt: at(1000),
    lastMessage: '你好，我想咨询一下产品 ' + index,
    startedAt: at(3_600_000 + index * 1000),
    updatedAt: at(index * 1000),
    unreadCount: index % 3,
  });
  const items = Array.from({ length: ${CONVERSATIONS} }, (_, index) => record(index));
  const deps = {
    api: {
      listConversationPage: () => Promise.resolve({ ok: true, message: '', data: { items, total: items.length, offset: 0, limit: items.length } }),
      getConversation: () => new Promise(() => undefined),
      listRatings: () => Promise.resolve({ ok: true, message: '', data: [] }),
      markConversationUnread: () => new Promise(() => undefined),
      saveVisitorName: () => new Promise(() => undefined),
      saveVisitorFlag: () => new Promise(() => undefined),
      getVisitorPresence: () => new Promise(() => undefined),
    },
    socket: {
      on(type, handler) {
        handlers.set(type, [...(handlers.get(type) ?? []), handler]);
        return () => undefined;
      },
      joinConversation: () => undefined,
    },
    clock: {
      now: () => Date.now(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle),
      setInterval: () => 0,
      clearInterval: () => undefined,
      requestFrame: (run) => requestAnimationFrame(run),
    },
    identity: { scope: () => 'bench', token: () => 'token', agentId: () => AGENT },
    notices: { mayRaise: () => false, notifyConversationEvent() {}, notifyIncomingMessage() {}, dismissConversationNotices() {} },
    page: {
      isHidden: () => false, hasAttention: () => true, onWorkbenchRoute: () => true,
      replaceQuery() {}, currentQuery: () => '?tab=mine', errorToast() {}, successToast() {}, warningToast() {},
      warn() {}, focusWindow() {},
    },
    messages: { loadMessagePage: () => Promise.resolve('skipped'), abortForegroundLoads() {}, markMissedWhileOffline() {} },
  };
  const store = createWorkbenchStore(deps, 'mine');
  store.start(); // as the page does once it commits: the store listens to the socket from here

  const listRows = new ListRows();
  function Bench() {
    const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
    // As the page: the rows are derived once per published snapshot.
    const rows = useMemo(
      () => listRows.derive(snapshot.tabList, { tab: 'mine', agentId: AGENT, now: snapshot.presenceNow, keyword: '', unreadOnly: false }),
      [snapshot.tabList, snapshot.presenceNow],
    );
    return h('div', { style: { height: '860px', display: 'flex' } }, h(ConversationList, {
      conversations: rows, presenceNow: snapshot.presenceNow, activeId: snapshot.selectedId,
      tab: 'mine', keyword: '', unreadOnly: false, currentAgentId: AGENT, pinStorageKey: 'bench-pins',
      chatUnreadCount: 0, queueCount: 0, loading: false, syncing: false, syncFailed: false,
      hasMore: false, loadingMore: false, onTabChange() {}, onKeywordChange() {}, onUnreadOnlyChange() {},
      onRefresh() {}, onLoadMore: () => Promise.resolve({ advanced: false }), onSelect: store.selectConversation,
    }));
  }

  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  const heap = () => performance.memory?.usedJSHeapSize ?? 0;
  const collected = () => {
    gc();
    gc();
    return heap();
  };
  const push = (type, value) => { for (const handler of handlers.get(type) ?? []) handler(value); };

  /** Frame lengths while \`work\` runs. */
  async function watchFrames(work) {
    const lengths = [];
    let running = true;
    let last = performance.now();
    const tick = (time) => { lengths.push(time - last); last = time; if (running) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    const result = await work();
    running = false;
    await frame();
    return { result, lengths };
  }

  async function run() {
    const host = document.createElement('div');
    document.body.style.margin = '0';
    document.body.append(host);
    createRoot(host).render(h(ConfigProvider, null, h(App, null, h(Bench))));
    store.setScope('bench');
    while (store.getSnapshot().tabList.length < ${CONVERSATIONS}) await pause(20);
    for (let index = 0; index < 10; index += 1) await frame();
    await pause(1000);
    // Read without a collection: one forced here makes the engine collect again during the burst.
    // A collected reading at this point comes within 0.1 MB of it.
    const heapBefore = heap();

    const burst = await watchFrames(async () => {
      const started = performance.now();
      for (let index = 0; index < ${FRAMES}; index += 1) {
        const id = 'c-' + ((index * 37) % ${CONVERSATIONS});
        if (index % 4 === 3) {
          push('conversation.assigned', { conversation: { ...record((index * 37) % ${CONVERSATIONS}), updatedAt: new Date().toISOString(), lastMessage: '更新 ' + index } });
        } else {
          push('message.new', { conversationId: id, message: { id: 'm-' + index, conversationId: id, senderType: 'visitor', messageType: 'text', content: '新消息 ' + index, createdAt: new Date().toISOString() } });
        }
      }
      const last = '新消息 ' + (${FRAMES} - 2);
      while (!store.getSnapshot().tabList.some((item) => item.lastMessage === last)) await frame();
      await frame();
      return performance.now() - started;
    });

    const list = document.querySelector('aside [style*="overflow-anchor"]');
    const scroll = await watchFrames(async () => {
      const started = performance.now();
      while (performance.now() - started < 2000) { list.scrollTop += 120; await frame(); }
    });
    const scrollLengths = scroll.lengths.slice(1);
    const averageFrame = scrollLengths.reduce((sum, value) => sum + value, 0) / Math.max(1, scrollLengths.length);

    await pause(5000);
    const heapAfter = heap();
    // What the page keeps (after a collection), then without the burst's messages.
    const heapKept = collected();
    store.core.messages = new Map();
    // Twice: the previous render's copy of the page keeps the previous snapshot.
    for (let index = 0; index < 2; index += 1) {
      store.core.presenceNow += 1;
      store.core.changed();
      await frame();
      await frame();
    }
    const heapWithoutMessages = collected();
    return {
      applyAndRenderMs: burst.result,
      burstFrames: burst.lengths.length,
      longestFrameMs: Math.max(...burst.lengths),
      scrollFps: 1000 / averageFrame,
      longestScrollFrameMs: Math.max(...scrollLengths),
      heapBeforeMb: heapBefore / 1048576,
      heapAfterMb: heapAfter / 1048576,
      heapKeptMb: heapKept / 1048576,
      messagesMb: (heapKept - heapWithoutMessages) / 1048576,
      rows: document.querySelectorAll('[data-list-key]').length,
    };
  }
  window.runWorkbenchList = run;
`;

const figures = await runPageBench(entry, {
  outdir: 'build/bench-workbench-list',
  run: 'runWorkbenchList',
  profilePath,
  exposeGc: true,
});

const goals = [
  ['burst of 2,000 frames applied and rendered', figures.applyAndRenderMs, 'ms', (value) => value <= 1000, '≤ 1000 ms'],
  ['longest frame during the burst', figures.longestFrameMs, 'ms', (value) => value <= 50, '≤ 50 ms'],
  ['scroll frame rate', figures.scrollFps, 'fps', (value) => value >= 55, '≈ 60 fps'],
  ['longest scroll frame', figures.longestScrollFrameMs, 'ms'],
  ['heap before the burst', figures.heapBeforeMb, 'MB'],
  ['heap 5 s after', figures.heapAfterMb, 'MB'],
  [
    'heap kept after (collected)',
    figures.heapKeptMb,
    'MB',
    (value) => value <= figures.heapBeforeMb * 1.25,
    '≤ 1.25 × before',
  ],
  ["  of it the burst's messages", figures.messagesMb, 'MB'],
];
console.log(
  `engine: Qt WebEngine bare window, ${CONVERSATIONS} conversations in 聊天, ${FRAMES} frames in ${figures.burstFrames} animation frames (${figures.rows} rows drawn)`,
);
if (!printGoals(goals)) process.exitCode = 1;
