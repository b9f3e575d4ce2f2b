// The measurements of scripts/bench-workbench-models.mjs, bundled with the models both for Node
// and for the program's engine: the same data and the same timing loop in both.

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

/**
 * Server messages of one conversation in shuffled order; one in ten shares its time with
 * another, one in five is rich text, one in four carries a client id.
 */
function serverMessages(count, random, prefix = 'm') {
  const messages = [];
  for (let i = 0; i < count; i += 1) {
    const at = BASE_MS + i * 700;
    const sameTime = i % 10 === 1;
    messages.push({
      id: `${prefix}-${String(i).padStart(6, '0')}`,
      conversationId: 'c-1',
      clientMessageId: i % 4 === 0 ? `${prefix}c-${i}` : undefined,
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

/** Realtime frames: new visitor and agent messages after every held one. */
function realtimeMessages(count, afterMs) {
  return asReceived(
    Array.from({ length: count }, (_, i) => ({
      id: `rt-${i}`,
      conversationId: 'c-1',
      clientMessageId: i % 2 === 1 ? `rtc-${i}` : undefined,
      senderType: i % 2 === 0 ? 'visitor' : 'agent',
      content: `实时消息 ${i}`,
      sentAt: nanoTime(afterMs + i * 900, i),
    })),
  );
}

/**
 * The held list with an echo and a server copy of one agent message in a hundred of the page,
 * both at the echo's time; the page's copy carries the echo's client id.
 */
function echoPairs(held, page) {
  const pairs = [];
  let agentMessages = 0;
  const named = page.map((message) => {
    if (message.from !== 'agent' || (agentMessages += 1) % 50 !== 0) return message;
    const clientMessageId = `send-${message.id}`;
    const sentAt = message.timestamp;
    pairs.push(
      {
        ...message,
        id: `local-${clientMessageId}`,
        clientMessageId,
        clientOrder: pairs.length + 1,
        sortTimestamp: sentAt,
      },
      { ...message, clientMessageId: undefined, sortTimestamp: sentAt },
    );
    return { ...message, clientMessageId };
  });
  return { held: [...held, ...pairs], pairs: pairs.length / 2, page: named };
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted.at(-1) };
}

/** Median of `runs` timed runs after three warm-up runs; `repeat` divides each run's time. */
function timeRuns(runs, prepare, work, repeat = 1) {
  const times = [];
  for (let run = -3; run < runs; run += 1) {
    const input = prepare();
    const start = performance.now();
    work(input);
    const elapsed = (performance.now() - start) / repeat;
    if (run >= 0) times.push(elapsed);
  }
  return median(times);
}

const REALTIME_REPEAT = 200;

/** Conversations: normalised and applied to a held list, as an indexed list and as an array. */
function measureConversations(models, measure, random, now, newIds) {
  const heldList = serverConversations(5000, random, 0).map((record) =>
    models.normalizeConversation(record, undefined, now),
  );
  const incomingRecords = serverConversations(5000, random, 1);
  if (models.ConversationList) {
    measure(
      'conversations',
      'conversations: normalise 5,000 and apply them to a held list of 5,000',
      50,
      () => models.ConversationList.from(heldList),
      (list) => {
        for (const record of incomingRecords) list.upsert(models.normalizeConversation(record, undefined, now));
        if (list.items().length !== 5000) throw new Error('the list lost entries');
      },
    );
  }
  measure(
    models.ConversationList ? 'conversationArrays' : 'conversations',
    'conversations: normalise 5,000 and upsert each into a list array of 5,000',
    // The goal is the indexed list's where the tree has one: the plain array stays for comparison.
    models.ConversationList ? undefined : 50,
    () => heldList,
    (held) => {
      let list = held;
      for (const record of incomingRecords)
        list = models.upsertConversation(list, models.normalizeConversation(record, undefined, now));
      if (list.length !== 5000) throw new Error(`list has ${list.length} entries`);
    },
  );
  measure(
    'normaliseConversations',
    '  of which normalising 5,000',
    undefined,
    () => incomingRecords,
    (records) => {
      for (const record of records) models.normalizeConversation(record, undefined, now);
    },
  );
  const newRecords = serverConversations(newIds ? 1000 : 0, random, 2).map((record) => ({
    ...record,
    id: `new-${record.id}`,
  }));
  const newItems = newRecords.map((record) => models.normalizeConversation(record, undefined, now));
  if (newIds)
    measure(
      'newConversations',
      'conversations: upsert 1,000 new ids one by one into a list array of 5,000',
      undefined,
      () => heldList,
      (held) => {
        let list = held;
        for (const item of newItems) list = models.upsertConversation(list, item);
        if (list.length !== 6000) throw new Error(`list has ${list.length} entries`);
      },
    );
}

/** Message pages merged into a held conversation, with and without echoes to match. */
function measureMessages(models, measure, rows, random) {
  const heldMessages = serverMessages(200, random, 'h').map((record) =>
    models.normalizeMessage({ ...record, clientMessageId: undefined }),
  );
  const pageRecords = serverMessages(10000, random);
  measure(
    'messages',
    'messages: normalise 10,000 and merge them into a conversation',
    100,
    () => heldMessages.map((message) => ({ ...message })),
    (held) => {
      const merged = models.mergeMessages(held, pageRecords.map(models.normalizeMessage));
      if (merged.length !== 10200) throw new Error(`merged list has ${merged.length} entries`);
    },
  );
  const pageMessages = pageRecords.map(models.normalizeMessage);
  measure(
    'mergeOnly',
    '  of which the batch merge',
    undefined,
    () => ({ held: heldMessages.map((m) => ({ ...m })), page: pageMessages.map((m) => ({ ...m })) }),
    ({ held, page }) => models.mergeMessages(held, page),
  );

  // One agent message in a hundred was sent from here: its echo and its server copy (placed at the
  // echo's time, without the client id) are held apart, and the page names both.
  const withPairs = echoPairs(heldMessages, pageMessages);
  const heldWithPairs = models.sortMessages(withPairs.held);
  measure(
    'ambiguousMerge',
    `messages: the same batch merge, ${withPairs.pairs} of them matching an echo and a server copy`,
    undefined,
    () => ({ held: heldWithPairs.map((m) => ({ ...m })), page: withPairs.page.map((m) => ({ ...m })) }),
    ({ held, page }) => {
      const merged = models.mergeMessages(held, page);
      if (merged.length !== 10200 + withPairs.pairs) throw new Error(`merged list has ${merged.length} entries`);
    },
  );

  const medianOf = (key) => rows.find((row) => row.key === key).median;
  rows.push({
    key: 'ambiguousRatio',
    label: '  against the batch merge without them',
    ratio: medianOf('ambiguousMerge') / medianOf('mergeOnly'),
    limit: 1.5,
  });

  const reloadHeld = models.mergeMessages([], pageMessages);
  measure(
    'fullReload',
    'messages: a page of the same 10,000 into a held conversation of 10,000 (a full reload)',
    50,
    () => ({ held: reloadHeld, page: pageMessages.map((m) => ({ ...m })) }),
    ({ held, page }) => {
      const merged = models.mergeMessages(held, page);
      if (merged.length !== 10000) throw new Error(`merged list has ${merged.length} entries`);
    },
  );
  return { heldMessages, pageMessages, withPairs, heldWithPairs };
}

/** Realtime messages one at a time into a long conversation. */
function measureRealtime(models, measure, random) {
  const longHistory = models.mergeMessages([], serverMessages(20000, random, 'l').map(models.normalizeMessage));
  const realtime = realtimeMessages(REALTIME_REPEAT, BASE_MS + 20000 * 700);
  measure(
    'realtime',
    'realtime: one message into a 20,000-message conversation (mean of 200)',
    1,
    () => longHistory,
    (held) => {
      let list = held;
      for (const record of realtime) list = models.mergeMessageIntoList(list, models.normalizeMessage(record));
      if (list.length !== 20000 + REALTIME_REPEAT) throw new Error(`list has ${list.length} entries`);
    },
    REALTIME_REPEAT,
  );
  if (models.MessageList) {
    measure(
      'realtimeList',
      'realtime: one message into a held 20,000-message list (mean of 200)',
      1,
      () => models.MessageList.from(longHistory),
      (list) => {
        for (const record of realtime) list.merge(models.normalizeMessage(record));
        if (list.length !== 20000 + REALTIME_REPEAT) throw new Error(`list has ${list.length} entries`);
      },
      REALTIME_REPEAT,
    );
  }
}

/** The batch merges give what merging one by one gives; web addresses read as URL reads them. */
function sameResults(models, rows, { heldMessages, pageMessages, withPairs, heldWithPairs }) {
  const sample = pageMessages.slice(0, 1500);
  const batch = models.mergeMessages(heldMessages, sample);
  const oneByOne = sample.reduce(models.mergeMessageIntoList, heldMessages);
  rows.push({
    key: 'batchEquality',
    label: 'batch merge of 1,500 equals merging them one by one',
    same: JSON.stringify(batch) === JSON.stringify(oneByOne),
  });
  const ambiguousSample = withPairs.page.slice(0, 1500);
  rows.push({
    key: 'ambiguousEquality',
    label: 'batch merge of 1,500 naming held echoes and server copies equals merging them one by one',
    same:
      JSON.stringify(models.mergeMessages(heldWithPairs, ambiguousSample)) ===
      JSON.stringify(ambiguousSample.reduce(models.mergeMessageIntoList, heldWithPairs)),
  });
  if (models.readWebAddress) {
    const read = (reader) => JSON.stringify(models.webAddressCases.map(reader));
    rows.push({
      key: 'webAddresses',
      label: 'web addresses read as this URL parser reads them',
      same: read(models.readWebAddress) === read(models.addressByUrlParser),
    });
  }
}

/** Every measurement; `models` is the bundle of the workbench models. Returns rows of figures. */
export function runWorkbenchModels(models, runs, { newIds = true } = {}) {
  const rows = [];
  const measure = (key, label, goal, ...timing) => rows.push({ key, label, goal, ...timeRuns(runs, ...timing) });
  const now = BASE_MS + 6 * 60 * 60 * 1000;
  // One sequence for all the data, drawn in this order.
  const random = randomSource(20260305);
  measureConversations(models, measure, random, now, newIds);
  const messages = measureMessages(models, measure, rows, random);
  measureRealtime(models, measure, random);
  sameResults(models, rows, messages);
  return rows;
}
