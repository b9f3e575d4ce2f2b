// Times the workbench's conversation list in the program's engine (a bare Qt WebEngine window,
// Chromium 102): 5,000 conversations in 聊天, then a burst of 2,000 realtime frames (new visitor
// messages and updated conversations). It reports the time until the burst is applied and
// rendered (goal 1,000 ms), the longest frame while it runs (goal 50 ms), the frame rate of a
// scroll through the list (goal 60 fps) and the heap before and after (goal: back to its level).
// The real store, buffer and list component run against a fake server. From the repository root:
//   node scripts/bench-workbench-list.mjs [--profile FILE]
// --profile writes the engine's CPU profile of the run (summed up by scripts/bench/profileSummary.mjs).
// Without a display the engine runs under xvfb-run; its window is built on first use.
import { build } from 'esbuild';
import { resolve } from 'node:path';
import { evaluateInEngine } from './bench/engine.mjs';

const root = resolve(import.meta.dirname, '..');
const CONVERSATIONS = 5000;
const FRAMES = 2000;
const profileArgument = process.argv.indexOf('--profile');
const profilePath = profileArgument > 0 ? resolve(process.argv[profileArgument + 1]) : undefined;

const entry = `
  import { App, ConfigProvider } from 'antd';
  import { createElement as h, useSyncExternalStore } from 'react';
  import { createRoot } from 'react-dom/client';
  import { ConversationList } from './web/pages/Workbench/components/ConversationList';
  import { filterConversations, groupConversations } from './web/pages/Workbench/listView/groupConversations';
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

  function Bench() {
    const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
    const shown = filterConversations(snapshot.tabList, 'mine', AGENT, snapshot.presenceNow, '', false);
    return h('div', { style: { height: '860px', display: 'flex' } }, h(ConversationList, {
      conversations: groupConversations(shown, true), presenceNow: snapshot.presenceNow, activeId: snapshot.selectedId,
      tab: 'mine', keyword: '', unreadOnly: false, currentAgentId: AGENT, pinStorageKey: 'bench-pins',
      chatUnreadCount: 0, queueCount: 0, loading: false, syncing: false, syncFailed: false,
      hasMore: false, loadingMore: false, onTabChange() {}, onKeywordChange() {}, onUnreadOnlyChange() {},
      onRefresh() {}, onLoadMore: () => Promise.resolve({ advanced: false }), onSelect: store.selectConversation,
    }));
  }

  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  const heap = () => performance.memory?.usedJSHeapSize ?? 0;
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
    return {
      applyAndRenderMs: burst.result,
      longestFrameMs: Math.max(...burst.lengths),
      scrollFps: 1000 / averageFrame,
      longestScrollFrameMs: Math.max(...scrollLengths),
      heapBeforeMb: heapBefore / 1048576,
      heapAfterMb: heap() / 1048576,
      rows: document.querySelectorAll('[data-list-key]').length,
    };
  }
  window.runWorkbenchList = run;
`;

async function bundle() {
  const result = await build({
    stdin: { contents: entry, resolveDir: root, loader: 'ts' },
    bundle: true,
    platform: 'browser',
    format: 'iife',
    target: 'chrome102',
    write: false,
    outdir: resolve(root, 'build/bench-workbench-list'),
    jsx: 'automatic',
    logLevel: 'error',
    loader: { '.module.css': 'local-css', '.css': 'css', '.svg': 'dataurl', '.png': 'dataurl' },
    define: {
      'import.meta.env': '__viteEnv',
      'import.meta.glob': '__viteGlob',
      'process.env.NODE_ENV': '"production"',
    },
    minifyWhitespace: true,
    minifySyntax: true,
    banner: {
      js: 'var __viteEnv = { VITE_ONDARO_API_BASE_URL: "https://api.example.com" }; var __viteGlob = () => ({});',
    },
  });
  const script = result.outputFiles.find((file) => file.path.endsWith('.js')).text;
  const styles = result.outputFiles.find((file) => file.path.endsWith('.css'))?.text ?? '';
  return `(() => { const style = document.createElement('style'); style.textContent = ${JSON.stringify(styles)}; document.head.append(style); })();\n${script}`;
}

const figures = await evaluateInEngine(
  await bundle(),
  `(async () => {
    for (let wait = 0; !window.runWorkbenchList; wait += 1) {
      if (wait > 400) throw new Error('the benchmark bundle did not load');
      await new Promise((done) => setTimeout(done, 50));
    }
    return window.runWorkbenchList();
  })()`,
  { profilePath },
);

const goals = [
  ['burst of 2,000 frames applied and rendered', figures.applyAndRenderMs, 'ms', (value) => value <= 1000, '≤ 1000 ms'],
  ['longest frame during the burst', figures.longestFrameMs, 'ms', (value) => value <= 50, '≤ 50 ms'],
  ['scroll frame rate', figures.scrollFps, 'fps', (value) => value >= 55, '≈ 60 fps'],
  ['longest scroll frame', figures.longestScrollFrameMs, 'ms'],
  ['heap before the burst', figures.heapBeforeMb, 'MB'],
  ['heap 5 s after', figures.heapAfterMb, 'MB', (value) => value <= figures.heapBeforeMb * 1.25, '≤ 1.25 × before'],
];
let met = true;
console.log(
  `engine: Qt WebEngine bare window, ${CONVERSATIONS} conversations in 聊天, ${FRAMES} frames (${figures.rows} rows drawn)`,
);
for (const [label, value, unit, check, goal] of goals) {
  const verdict = check ? (check(value) ? ` (goal ${goal}: met)` : ` (goal ${goal}: OVER)`) : '';
  if (check) met &&= check(value);
  console.log(`  ${label}: ${value.toFixed(1)} ${unit}${verdict}`);
}
if (!met) process.exitCode = 1;
