// Times the workbench models in Node: normalising 5,000 server conversations and upserting them
// one by one into a held list of 5,000, and merging 10,000 server messages into a conversation
// with the batch merge. Goal: each under 50 ms. Run from the repository root:
//   node scripts/bench-workbench-models.mjs [--runs N]
import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const GOAL_MS = 50;
const root = resolve(import.meta.dirname, '..');
const modelDir = join(root, 'web/pages/Workbench/model');
const runsArgument = process.argv.indexOf('--runs');
const runs = runsArgument > 0 ? Number(process.argv[runsArgument + 1]) : 15;

/** Bundles the models for Node; Vite's import.meta additions become empty stand-ins. */
async function loadModels() {
  const entry = `
    export { normalizeConversation } from './normalizeConversation';
    export { upsertConversation } from './conversationMerge';
    export { normalizeMessage } from './normalizeMessage';
    export { mergeMessages } from './messageBatchMerge';
    export { mergeMessageIntoList } from './messageMerge';
  `;
  const result = await build({
    stdin: { contents: entry, resolveDir: modelDir, loader: 'ts' },
    bundle: true,
    platform: 'node',
    format: 'esm',
    write: false,
    jsx: 'automatic',
    logLevel: 'error',
    define: { 'import.meta.env': '__viteEnv', 'import.meta.glob': '__viteGlob' },
    // A built client always has an API base, against which relative asset addresses resolve.
    banner: {
      js: 'const __viteEnv = { VITE_ONDARO_API_BASE_URL: "https://api.example.com" }; const __viteGlob = () => ({});',
    },
  });
  const dir = mkdtempSync(join(tmpdir(), 'bench-workbench-'));
  const file = join(dir, 'models.mjs');
  writeFileSync(file, result.outputFiles[0].text);
  try {
    return await import(pathToFileURL(file).href);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** A fixed pseudo-random sequence, so that every run times the same data. */
function randomSource(seed) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const BASE_MS = Date.parse('2026-03-05T00:00:00Z');
const nanoTime = (ms, nanos) =>
  `${new Date(ms).toISOString().slice(0, 19)}.${String((ms % 1000) * 1e6 + nanos).padStart(9, '0')}Z`;

/** Records as they arrive: parsed from the JSON of an answer or a realtime frame. */
const asReceived = (records) => JSON.parse(JSON.stringify(records));

/** Server conversations in the three forms the server writes, with HTML, tags, notes and visitors. */
function serverConversations(count, random, version) {
  const records = [];
  for (let i = 0; i < count; i += 1) {
    const at = BASE_MS + i * 1000 + version * 60_000;
    const shared = {
      id: `c-${i}`,
      status: i % 7 === 0 ? 'queue' : i % 11 === 0 ? 'closed' : 'active',
      channel: ['wechat', 'web', 'douyin', 'h5'][i % 4],
      unreadCount: Math.floor(random() * 5),
      priority: i % 13 === 0 ? 1 : 0,
    };
    const lastMessage = i % 3 === 0 ? `<p>第 ${i} 条<b>消息</b>[微笑]</p>` : `消息 ${i} /::)`;
    if (i % 3 === 0) {
      records.push({
        ...shared,
        visitorId: `v-${i}`,
        assignedAgentId: 'agent-7',
        visitorName: `访客${i}`,
        visitorCity: '上海市',
        lastMessage: { content: lastMessage },
        updatedAt: nanoTime(at, i),
        lastVisitorMessageAt: nanoTime(at - 500, i),
        startedAt: new Date(at - 60_000).toISOString(),
        tags: ['vip', 'new'],
        noteTimeline: [{ id: `n-${i}`, content: '老客户', createdAt: new Date(at - 30_000).toISOString() }],
        visitorStatus: 'online',
        visitorLastSeenAt: new Date(at).toISOString(),
        visitorPresenceSource: 'widget',
        visitorPresenceUpdatedAt: nanoTime(at, i),
      });
    } else if (i % 3 === 1) {
      records.push({
        ...shared,
        visitor_id: `v-${i}`,
        assigned_agent_id: 'agent-7',
        visitor_name: `Lily ${i}`,
        last_message: lastMessage,
        lastMessage,
        updated_at: nanoTime(at, i),
        last_agent_reply_at: new Date(at - 200).toISOString(),
        created_at: new Date(at - 90_000).toISOString(),
        conversation_tags: '{vip,"老客"}',
        visitor_flag_color: 'red',
        visitor_flag_updated_at: new Date(at).toISOString(),
      });
    } else {
      records.push({
        ...shared,
        assignedAgentId: i % 5 === 0 ? undefined : 'agent-7',
        visitor: {
          id: `v-${i}`,
          nickname: `客户${i}`,
          city: '广东省深圳市',
          userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148',
          currentPage: `https://shop.example/p/${i}?bd_vid=${i}`,
          status: 'browsing',
          lastSeenAt: new Date(at).toISOString(),
        },
        dodavavi: { id: `d-${i}` },
        lastMessage: { summary: lastMessage, messageType: 'text' },
        updatedAt: nanoTime(at, i),
        startedAt: new Date(at - 60_000).toISOString(),
        internalNotes: '备注',
        rating: { id: `r-${i}`, score: 5 },
      });
    }
  }
  return asReceived(records);
}

/** Server messages of one conversation in shuffled order; one in ten shares its time with another. */
function serverMessages(count, random) {
  const messages = [];
  for (let i = 0; i < count; i += 1) {
    const at = BASE_MS + Math.floor(i / 1) * 700;
    const sameTime = i % 10 === 1;
    messages.push({
      id: `m-${String(i).padStart(6, '0')}`,
      conversationId: 'c-1',
      clientMessageId: i % 4 === 0 ? `cm-${i}` : undefined,
      senderType: i % 2 === 0 ? 'visitor' : 'agent',
      senderName: i % 2 === 0 ? '张三' : '小王',
      content: i % 5 === 0 ? `<p>第 ${i} 条 <b>消息</b></p>` : `消息 ${i} [微笑]`,
      sentAt: nanoTime(sameTime ? at - 700 : at, sameTime ? i - 1 : i),
      delivery: i % 2 === 1 ? { state: 'accepted', version: 1 } : undefined,
    });
  }
  for (let i = messages.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [messages[i], messages[j]] = [messages[j], messages[i]];
  }
  return asReceived(messages);
}

function timeRuns(label, prepare, work) {
  const times = [];
  for (let run = -3; run < runs; run += 1) {
    const input = prepare();
    const start = performance.now();
    work(input);
    const elapsed = performance.now() - start;
    if (run >= 0) times.push(elapsed);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const verdict = median < GOAL_MS ? 'within' : 'OVER';
  console.log(
    `${label}: median ${median.toFixed(1)} ms, min ${times[0].toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms ` +
      `(${runs} runs; ${verdict} the ${GOAL_MS} ms goal)`,
  );
  return median;
}

const models = await loadModels();
const now = BASE_MS + 6 * 60 * 60 * 1000;
const random = randomSource(20260305);

const heldList = serverConversations(5000, random, 0).map((record) =>
  models.normalizeConversation(record, undefined, now),
);
const incomingRecords = serverConversations(5000, random, 1);
const conversationMedian = timeRuns(
  'conversations: normalise 5,000 and upsert each into 5,000',
  () => incomingRecords,
  (records) => {
    let list = heldList;
    for (const record of records)
      list = models.upsertConversation(list, models.normalizeConversation(record, undefined, now));
    if (list.length !== 5000) throw new Error(`list has ${list.length} entries`);
  },
);
timeRuns(
  '  of which normalising 5,000',
  () => incomingRecords,
  (records) => {
    for (const record of records) models.normalizeConversation(record, undefined, now);
  },
);

// The floor of any one-by-one upsert: each returns a new list, a copy of 5,000 entries.
timeRuns(
  '  floor: copying the 5,000-entry list 5,000 times',
  () => heldList,
  (list) => {
    let current = list;
    for (let index = 0; index < current.length; index += 1) {
      const next = current.slice();
      next[index] = current[index];
      current = next;
    }
  },
);

const heldMessages = serverMessages(200, random).map((record) =>
  models.normalizeMessage({ ...record, id: `h-${record.id}`, clientMessageId: undefined }),
);
const pageMessages = serverMessages(10000, random).map((record) => models.normalizeMessage(record));
// Fresh copies every run: the order facts of a message are kept per object.
const copies = (messages) => messages.map((message) => ({ ...message }));
const messageMedian = timeRuns(
  'messages: batch merge of 10,000 into a conversation',
  () => ({ held: copies(heldMessages), page: copies(pageMessages) }),
  ({ held, page }) => {
    const merged = models.mergeMessages(held, page);
    if (merged.length !== 10200) throw new Error(`merged list has ${merged.length} entries`);
  },
);

const sample = pageMessages.slice(0, 1500);
const batch = models.mergeMessages(heldMessages, sample);
const oneByOne = sample.reduce(models.mergeMessageIntoList, heldMessages);
const same = JSON.stringify(batch) === JSON.stringify(oneByOne);
console.log(`batch merge of 1,500 equals merging them one by one: ${same ? 'yes' : 'NO'}`);

if (!same || conversationMedian >= GOAL_MS || messageMedian >= GOAL_MS) process.exitCode = 1;
