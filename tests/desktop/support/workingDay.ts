/**
 * A working day in one run: the real program signed in as one agent, a colleague in a browser
 * page, the visitor traffic of a shift at a compressed pace, faults of the network and one
 * restart of the server, the window hidden, minimised and shown, the status changed from the
 * tray. What it found comes back as a report; the caller decides what must hold.
 */
import { execFileSync } from 'node:child_process';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../../support/chromium';
import {
  checkOpenConversation,
  reply,
  retryFromProgram,
  retryIfMarked,
  search,
  switchConversation,
  visitPages,
} from './dayAgents';
import { refusedAsClosed, sendsNotStoredOnce, type AgentSend, type ViewFault } from './dayChecks';
import { noticeProbe, type NoticeFault } from './dayNotices';
import {
  INSTALL_PAGE_PROBES,
  pageCounters,
  profileMainPage,
  percentile,
  READ_AND_STOP_PAGE_PROBES,
  rendererPssByBacking,
  treeCpuPercent,
  treePssMb,
  type PageCounters,
  type PageFigures,
} from './dayProbes';
import { DayServer, type ServerMessage } from './dayServer';
import { DayTimeline, type TaskTimeline } from './dayTimeline';
import { BROWSER_AGENT, cutAndAwaitReconnect, DESKTOP_AGENT, seededRandom, spreadMoments, Traffic } from './dayTraffic';
import { DesktopApp, runToExit, waitFor, type Profile } from './desktopApp';
import { signInByPassword } from './serverSuite';
import { startFakeNotifications, startSessionBus, type FakeNotifications } from './sessionServices';
import { isViewable, managedWindow, requestClose } from './x11';

/** How long a message's notice and its sound stay due (the web client's notice lifetime). */
const NOTICE_LIFE_MS = 60_000;

export interface DayFigures {
  label: string;
  conversations: number;
  messagesPerVisitor: number;
  maxOpen: number;
  /** The compressed shift: the time the visitors' messages are spread over. */
  trafficMs: number;
  /** Socket drops and stalls of the program's connection. */
  faults: number;
  /** Sends of the program whose answer the server withholds (it stores them, then drops the socket). */
  unknownSends: number;
  /** Rounds of hiding and minimising the window, each with a notice probe. */
  windowRounds: number;
  sampleEveryMs: number;
  /** Between two of the agents' actions. */
  actionEveryMs: number;
}

export const TWO_MINUTES: DayFigures = {
  label: 'two minutes',
  conversations: 12,
  messagesPerVisitor: 25,
  maxOpen: 6,
  trafficMs: 80_000,
  faults: 3,
  unknownSends: 2,
  windowRounds: 1,
  sampleEveryMs: 20_000,
  actionEveryMs: 1500,
};

export const SHIFT: DayFigures = {
  label: 'an 8-hour shift in 15 minutes',
  conversations: 300,
  messagesPerVisitor: 75,
  maxOpen: 30,
  trafficMs: 840_000,
  faults: 36,
  unknownSends: 12,
  windowRounds: 4,
  sampleEveryMs: 60_000,
  actionEveryMs: 2000,
};

/** The shift's traffic and faults over fewer minutes (the same pace), for a quicker look. */
export function shorterShift(minutes: number): DayFigures {
  const share = Math.min(1, (minutes * 60_000) / SHIFT.trafficMs);
  const part = (count: number) => Math.max(1, Math.round(count * share));
  return {
    ...SHIFT,
    label: `the shift's first ${minutes} minutes`,
    conversations: part(SHIFT.conversations),
    trafficMs: Math.round(SHIFT.trafficMs * share),
    faults: part(SHIFT.faults),
    unknownSends: part(SHIFT.unknownSends),
    windowRounds: part(SHIFT.windowRounds),
    sampleEveryMs: Math.max(20_000, Math.round(SHIFT.sampleEveryMs * share)),
  };
}

export interface MemorySample {
  atS: number;
  pssMb: number;
  byKind: Record<string, number>;
  /** The main page's DOM and JavaScript heap at that moment (no collection forced). */
  page?: PageCounters;
  rendererByBackingMb: Record<string, number>;
}

export interface DayReport {
  figures: DayFigures;
  visitorMessages: number;
  conversations: number;
  agentSends: number;
  conversationsChecked: number;
  reconnects: number;
  cutsWithoutReconnect: number;
  restarts: number;
  restartAtS: number;
  restartedAtS: number;
  /** For a send not stored once: what the server heard of it since its restart (frames, requests). */
  sendTraces: string[];
  viewFaults: ViewFault[];
  /** With what the program showed when the agent went to retry, and when the conversation closed. */
  sendFaults: Array<ReturnType<typeof sendsNotStoredOnce>[number] & { retry?: string; closedAt?: string }>;
  /** Sends refused because the conversation closed (not stored, shown failed, no retry possible). */
  refusedSends: number;
  /** Sends the program showed failed or unconfirmed, stored once by the agent's retry. */
  retriedSends: number;
  noticeFaults: NoticeFault[];
  noticeProbes: number;
  /** Presses of the tray's status buttons (two a round when every request is answered). */
  trayPresses: number;
  toastsShown: number;
  memory: MemorySample[];
  heapAfterCollectionMb: { early: number; end: number };
  longestTaskMs: number;
  longTasks: number;
  /** The main page's tasks over 50 ms set against what the day was doing then. */
  longTaskTimeline: TaskTimeline;
  bridgeRoundTripMs: { p50: number; p99: number; samples: number };
  /** % of one core over 15 s. */
  idleHiddenCpu: { total: number; byKind: Record<string, number> };
  /** What the program sent the server in that window: frames and requests by type, with counts. */
  idleTraffic: Record<string, number>;
  /** The main page's main thread over 8 s after that window: task time and the busiest functions. */
  idleMainPage: { taskMs: number; top: string[] };
  elapsedS: number;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function heapAfterCollectionMb(app: DesktopApp): Promise<number> {
  for (let round = 0; round < 2; round += 1) await app.devtools('HeapProfiler.collectGarbage');
  const usage = (await app.devtools('Runtime.getHeapUsage')) as { usedSize: number };
  return usage.usedSize / (1024 * 1024);
}

async function memorySample(app: DesktopApp, elapsedMs: number): Promise<MemorySample> {
  const pss = treePssMb(app.pid);
  return {
    atS: Math.round(elapsedMs / 1000),
    pssMb: pss.total,
    byKind: pss.byKind,
    rendererByBackingMb: rendererPssByBacking(app.pid),
    page: await pageCounters(app).catch(() => undefined),
  };
}

/** The program's main window brought back: a second start raises the running one. */
async function showWindow(profile: Profile, window: string): Promise<void> {
  await runToExit(profile);
  await waitFor(() => isViewable(window), 'the main window to show', 30_000);
}

const TRAY_PAGE = 'nimbrel://localhost/tray-menu.html';

/**
 * The tray popup's status buttons, pressed in its page (the popup need not be open): a button
 * takes a press only while no request is pending, and a request the main window leaves
 * unanswered expires; the press is then made again. The presses it took.
 */
async function setStatusFromTray(app: DesktopApp, status: string): Promise<number> {
  const button = `document.querySelector('button[data-status="${status}"]')`;
  for (let press = 1; press <= 3; press += 1) {
    if ((await app.evaluateRaw(`${button}.getAttribute('aria-checked') === 'true'`, TRAY_PAGE)) === true) {
      return press - 1;
    }
    await waitFor(
      async () => (await app.evaluateRaw(`!${button}.disabled`, TRAY_PAGE)) === true,
      `the tray's ${status} to take a press`,
      60_000,
    );
    await app.evaluateRaw(`${button}.click()`, TRAY_PAGE);
    const settled = await waitFor(
      async () =>
        (await app.evaluateRaw(
          `(${button}.getAttribute('aria-checked') === 'true' && !document.getElementById('feedback').textContent) ||
            (${button}.disabled === false && !!document.getElementById('feedback').textContent && 'expired')`,
          TRAY_PAGE,
        )) as true | 'expired' | false,
      `the tray to show ${status}`,
      60_000,
    );
    if (settled === true) return press;
  }
  throw new Error(`the tray did not take ${status}`);
}

/** What the day's parts share: the program and the colleague, the server and traffic, what was found. */
interface Day {
  figures: DayFigures;
  profile: Profile;
  random: () => number;
  server: DayServer;
  traffic: Traffic;
  app: DesktopApp;
  notifications: FakeNotifications;
  /** The program's main page; a window round hands back a new one. */
  page: Page;
  colleague: Page;
  mainWindow: string;
  report: DayReport;
  sends: AgentSend[];
  started: number;
  elapsed: () => number;
  timeline: DayTimeline;
  /** The fault clock's cut under way: a window round lets it end first. */
  cutRunning: Promise<boolean>;
  /** The replies each agent sent so far; they number the reply texts. */
  replies: { desktop: number; colleague: number };
}

/** What the day opened and must close, however far it got. */
interface Opened {
  app?: DesktopApp;
  browser?: Browser;
}

export async function runWorkingDay(figures: DayFigures, port: string, profile: Profile): Promise<DayReport> {
  const random = seededRandom(20_261_216);
  const server = new DayServer(port, process.env.VELMORA_TEST_WEB_ROOT);
  await server.start();
  const traffic = new Traffic(server, figures, random);
  const opened: Opened = {};
  try {
    const day = await startDay(figures, profile, random, server, traffic, opened);
    await traffic.configure();
    const trafficRun = traffic.run(day.started);
    // The fault clock, the sampler and the steps draw from the one seeded source in this order.
    const faultsRun = runFaultClock(day);
    const memoryRun = sampleMemory(day);
    await runSteps(day);
    traffic.stopped = true;
    await Promise.all([trafficRun, faultsRun, memoryRun]);
    const trafficEndedAt = Date.now();

    await recheckListed(day);
    await checkSends(day);
    await readPageFigures(day);
    await measureIdle(day, trafficEndedAt);

    const { report } = day;
    report.visitorMessages = traffic.messages;
    report.conversations = traffic.arrivals;
    report.restarts = server.restarts;
    report.toastsShown = day.notifications.calls().filter((call) => call.method === 'Notify').length;
    report.elapsedS = Math.round(day.elapsed() / 1000);
    return report;
  } finally {
    traffic.stopped = true;
    await opened.browser?.close();
    await opened.app?.stop();
    await server.stop();
  }
}

/** The program signed in as the desktop agent, the colleague signed in in Chromium; the day's clock starts then. */
async function startDay(
  figures: DayFigures,
  profile: Profile,
  random: () => number,
  server: DayServer,
  traffic: Traffic,
  opened: Opened,
): Promise<Day> {
  await startSessionBus(profile);
  const notifications = await startFakeNotifications(profile);
  // VELMORA_DAY_ENGINE_FLAGS: Chromium switches for the program's engine, to compare their effect.
  const engineFlags = process.env.VELMORA_DAY_ENGINE_FLAGS;
  const app = await DesktopApp.start(profile, engineFlags ? { env: { QTWEBENGINE_CHROMIUM_FLAGS: engineFlags } } : {});
  opened.app = app;
  const page = await app.mainPage();
  await signInByPassword(page, 'agent02');
  await page.evaluate(INSTALL_PAGE_PROBES);
  const mainWindow = await waitFor(() => managedWindow(app.pid), 'the main window to be managed', 30_000);

  const browser = await launchChromium();
  opened.browser = browser;
  const colleague = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
  await colleague.goto(`${server.url}/#/login`);
  await signInByPassword(colleague, 'agent03');
  await colleague.evaluate(() => (window.location.hash = '#/workbench'));

  const report = emptyReport(figures);
  const startedAt = Date.now();
  return {
    figures,
    profile,
    random,
    server,
    traffic,
    app,
    notifications,
    page,
    colleague,
    mainWindow,
    report,
    sends: [],
    started: startedAt,
    elapsed: () => Date.now() - startedAt,
    timeline: new DayTimeline(startedAt),
    cutRunning: Promise.resolve(true),
    replies: { desktop: 0, colleague: 0 },
  };
}

function emptyReport(figures: DayFigures): DayReport {
  return {
    figures,
    visitorMessages: 0,
    conversations: 0,
    agentSends: 0,
    conversationsChecked: 0,
    reconnects: 0,
    cutsWithoutReconnect: 0,
    restarts: 0,
    restartAtS: 0,
    restartedAtS: 0,
    sendTraces: [],
    viewFaults: [],
    sendFaults: [],
    refusedSends: 0,
    retriedSends: 0,
    noticeFaults: [],
    noticeProbes: 0,
    trayPresses: 0,
    toastsShown: 0,
    memory: [],
    heapAfterCollectionMb: { early: 0, end: 0 },
    longestTaskMs: 0,
    longTasks: 0,
    longTaskTimeline: { tasks: [], byActivity: {}, events: [] },
    bridgeRoundTripMs: { p50: 0, p99: 0, samples: 0 },
    idleHiddenCpu: { total: 0, byKind: {} },
    idleTraffic: {},
    idleMainPage: { taskMs: 0, top: [] },
    elapsedS: 0,
  };
}

/** Drops and stalls of the program's socket on their own clock; paused with the traffic (the probes make their own). */
async function runFaultClock(day: Day): Promise<void> {
  const { figures, traffic, server, timeline, report } = day;
  const faultsAt = spreadMoments(figures.faults, figures.trafficMs, day.random);
  for (const [index, at] of faultsAt.entries()) {
    while (day.elapsed() < at || traffic.isPaused) {
      // Traffic that ends early (a slow machine) still gets the rest of its faults, at once.
      if (traffic.stopped) break;
      await sleep(200);
    }
    const kind = index % 3 === 2 ? 'stall' : 'drop';
    day.cutRunning = timeline
      .during(`reconnect (${kind})`, () => cutAndAwaitReconnect(server, DESKTOP_AGENT, kind))
      .catch(() => false);
    const back = await day.cutRunning;
    if (back) report.reconnects += 1;
    else report.cutsWithoutReconnect += 1;
  }
}

async function sampleMemory(day: Day): Promise<void> {
  const { traffic } = day;
  while (!traffic.stopped) {
    day.report.memory.push(await memorySample(day.app, day.elapsed()));
    const next = Date.now() + day.figures.sampleEveryMs;
    while (!traffic.stopped && Date.now() < next) await sleep(200);
  }
}

/** The agents' actions one after another while the traffic runs, with the restart and the window rounds between. */
async function runSteps(day: Day): Promise<void> {
  const { figures, traffic, report } = day;
  const roundsAt = spreadMoments(figures.windowRounds, figures.trafficMs, day.random);
  // Spread over the replies the program is likely to send (every fourth action or so).
  const likelyReplies = Math.max(figures.unknownSends * 2, Math.floor(figures.trafficMs / figures.actionEveryMs / 4));
  const unknownAt = new Set(spreadMoments(figures.unknownSends, likelyReplies, day.random).map(Math.floor));
  const restartAt = figures.trafficMs * 0.55;
  let round = 0;
  let restarted = false;
  let step = 0;
  // On a slow machine the traffic may be through before the restart is due: it still comes.
  while ((!traffic.done || !restarted) && day.elapsed() < figures.trafficMs * 1.5) {
    step += 1;
    if (!restarted && (day.elapsed() > restartAt || traffic.done)) {
      restarted = true;
      await restartServer(day);
    }
    if (report.heapAfterCollectionMb.early === 0 && day.elapsed() > figures.trafficMs * 0.1) {
      report.heapAfterCollectionMb.early = await heapAfterCollectionMb(day.app);
    }
    if (round < roundsAt.length && day.elapsed() > roundsAt[round]!) {
      round += 1;
      await windowRound(day, round);
    }
    try {
      await takeAction(day, step, unknownAt.has(day.replies.desktop));
    } catch (error) {
      // A step that could not finish (a row that went, a page between two states) is skipped.
      if (process.env.VELMORA_DAY_VERBOSE) console.warn(`step ${step}:`, error);
    }
    await sleep(figures.actionEveryMs);
  }
}

/** One agent's action of the step; `unknown`: the program's next reply is one whose answer the server withholds. */
async function takeAction(day: Day, step: number, unknown: boolean): Promise<void> {
  const { timeline, page } = day;
  const action = step % 10;
  if (action === 3) await checkAndReply(day, day.colleague, BROWSER_AGENT, false);
  else if (action === 7 && step % 20 === 7) await timeline.during('search', () => search(page, '王'));
  else if (action === 9 && step % 60 === 9) await timeline.during('page visits', () => visitPages(page));
  else if (action === 5)
    await timeline.during('server-side action', () => dayAside(day.server, day.traffic.claimed, day.random));
  else await checkAndReply(day, page, DESKTOP_AGENT, unknown);
}

/** A conversation opened and checked against the server; the agent replies when it is theirs. */
async function checkAndReply(day: Day, agentPage: Page, agentId: string, unknown: boolean): Promise<void> {
  const { server, report } = day;
  const own = agentId === DESKTOP_AGENT;
  // The colleague's browser is no part of the program's timeline.
  const mark = <T>(what: string, step: () => Promise<T>) => (own ? day.timeline.during(what, step) : step());
  const id = await mark('switch', () => switchConversation(agentPage, Math.floor(day.random() * 1000)));
  if (!id) return;
  report.conversationsChecked += 1;
  const fault = await checkOpenConversation(agentPage, server, id);
  if (fault) report.viewFaults.push(fault);
  if (day.traffic.claimed.get(id) !== agentId) return;
  const number = own ? ++day.replies.desktop : ++day.replies.colleague;
  const text = `日程回复 ${own ? 'D' : 'B'}${number}`;
  if (unknown) {
    await server.control('realtime/command-errors', { command: 'message.send', times: 1, afterRun: 'drop' });
  }
  const atS = Math.round(day.elapsed() / 1000);
  const sentAtMs = Date.now();
  if (await mark('reply', () => reply(agentPage, text))) {
    day.sends.push({ agentId, conversationId: id, text, unknownResult: unknown, atS, sentAtMs });
    if (await retryIfMarked(agentPage, id, text)) report.retriedSends += 1;
  } else if (unknown) await server.control('realtime/command-errors', undefined, 'DELETE');
}

/** The server restarted from its state file, the traffic held meanwhile. */
async function restartServer(day: Day): Promise<void> {
  const { traffic, report } = day;
  await day.timeline.during('restart', async () => {
    await traffic.pause();
    report.restartAtS = Math.round(day.elapsed() / 1000);
    await day.server.restart();
    report.restartedAtS = Math.round(day.elapsed() / 1000);
    await traffic.configure();
    traffic.resume();
  });
}

/** The window hidden, then minimised, a notice probe in each; the status set from the tray while hidden. */
async function windowRound(day: Day, round: number): Promise<void> {
  const { traffic, app, mainWindow, server, notifications, report, profile } = day;
  await day.timeline.during('window round', async () => {
    await traffic.pause();
    // A cut begun before the pause ends first: the toast summing up its reconnect
    // ("连接已恢复：…") is none of the probes' notices.
    await day.cutRunning;
    await sleep(2000);
    await app.disconnect();
    requestClose(mainWindow);
    await waitFor(() => !isViewable(mainWindow), 'the main window to hide', 30_000);
    const hidden = await noticeProbe(`${round}h`, server, notifications, traffic.claimed);
    if (hidden) report.noticeFaults.push(hidden);
    report.trayPresses += await setStatusFromTray(app, 'busy');
    report.trayPresses += await setStatusFromTray(app, 'online');
    await showWindow(profile, mainWindow);
    execFileSync('xdotool', ['windowminimize', mainWindow]);
    await sleep(1500);
    const minimised = await noticeProbe(`${round}m`, server, notifications, traffic.claimed);
    if (minimised) report.noticeFaults.push(minimised);
    await showWindow(profile, mainWindow);
    report.noticeProbes += 2;
    day.page = await app.mainPage();
    traffic.resume();
  });
}

/** The day's end: every listed conversation checked once more. */
async function recheckListed(day: Day): Promise<void> {
  const { page, report } = day;
  await sleep(3000);
  const listed = await page.locator('.sidePanel [data-list-key^="visitor:"]').count();
  for (let index = 0; index < Math.min(listed, 40); index += 1) {
    const id = await day.timeline.during("the day's end: switch", () => switchConversation(page, index));
    if (!id) continue;
    report.conversationsChecked += 1;
    const fault = await checkOpenConversation(page, day.server, id);
    if (fault) report.viewFaults.push(fault);
  }
}

/** The day's end: every send against the server; one not stored once is refused, retried or a fault. */
async function checkSends(day: Day): Promise<void> {
  const { server, report, sends } = day;
  // Every conversation of the day, so that a send stored in the wrong one shows where.
  const stored = new Map<string, ServerMessage[]>();
  for (const id of new Set([...sends.map((send) => send.conversationId), ...day.traffic.claimed.keys()])) {
    stored.set(id, await server.messages(id));
  }
  const notOnce = sendsNotStoredOnce(sends, stored);
  await server.control('realtime/command-errors', undefined, 'DELETE');
  for (const send of notOnce) {
    const closedAt = (await server.conversation(send.conversationId))?.closedAt;
    if (send.stored === 0 && refusedAsClosed(send, closedAt)) {
      report.refusedSends += 1;
      continue;
    }
    if (send.storedIn.length > 0) {
      report.sendFaults.push(send);
      continue;
    }
    // A send that never reached the server (no connection, a stalled socket) shows failed or
    // unconfirmed; the agent presses its retry, which must store it once.
    const agentPage = send.agentId === DESKTOP_AGENT ? day.page : day.colleague;
    const retry = await retryFromProgram(agentPage, send.conversationId, send.text);
    if (retry === 'not retryable' && closedAt) report.refusedSends += 1;
    else if (retry !== 'retried') report.sendFaults.push({ ...send, retry, closedAt });
    else {
      const fault = await notStoredAfterRetry(server, send);
      if (fault) report.sendFaults.push(fault);
      else report.retriedSends += 1;
    }
  }
  report.agentSends = sends.length;
  if (report.sendFaults.length) report.sendTraces = await sendTraces(server, report.sendFaults);
}

/** The main page's long tasks and bridge round trips over the day, and its heap after collection. */
async function readPageFigures(day: Day): Promise<void> {
  const { report } = day;
  const probes = (await day.page.evaluate(READ_AND_STOP_PAGE_PROBES)) as PageFigures;
  report.longestTaskMs = Math.round(probes.longestTaskMs);
  report.longTasks = probes.longTasks;
  report.longTaskTimeline = day.timeline.timeline(probes.tasks, 50);
  report.bridgeRoundTripMs = {
    p50: Number(percentile(probes.bridgeRoundTripsMs, 0.5).toFixed(1)),
    p99: Number(percentile(probes.bridgeRoundTripsMs, 0.99).toFixed(1)),
    samples: probes.bridgeRoundTripsMs.length,
  };
  report.heapAfterCollectionMb = {
    early: Number(report.heapAfterCollectionMb.early.toFixed(1)),
    end: Number((await heapAfterCollectionMb(day.app)).toFixed(1)),
  };
}

/** Idle with the window hidden and nothing connected that would keep the page "focused". */
async function measureIdle(day: Day, trafficEndedAt: number): Promise<void> {
  const { app, server, report } = day;
  await app.disconnect();
  requestClose(day.mainWindow);
  await waitFor(() => !isViewable(day.mainWindow), 'the main window to hide', 30_000);
  // The last messages' notice sounds, queued one after another, play until their notices
  // expire a minute after the messages: idle begins when none is left.
  await sleep(Math.max(10_000, trafficEndedAt + NOTICE_LIFE_MS - Date.now()));
  await server.control('realtime/received', undefined, 'DELETE');
  await server.control('requests', undefined, 'DELETE');
  report.idleHiddenCpu = await treeCpuPercent(app.pid, 15_000);
  report.idleTraffic = await idleTraffic(server);
  // After the measurement: the profiler's own work would count in it.
  report.idleMainPage = await profileMainPage(app.debugPort, 'nimbrel://localhost/index.html', 8000);
  report.memory.push(await memorySample(app, day.elapsed()));
}

/** What the agents do outside the conversation view: transfers, closes, rating invites, tickets; and visitors' offline messages. */
async function dayAside(server: DayServer, claimed: Map<string, string>, random: () => number): Promise<void> {
  const entries = [...claimed];
  const [id, agentId] = entries[Math.floor(random() * entries.length)] ?? [];
  const choice = random();
  if (choice < 0.2) {
    await server.control('offline-messages', { name: '留言访客', content: `下班后请回电 ${Date.now() % 100000}` });
  }
  if (!id || !agentId) return;
  if (choice < 0.4) {
    const other = agentId === DESKTOP_AGENT ? BROWSER_AGENT : DESKTOP_AGENT;
    if (await server.api(agentId, 'POST', `/conversations/${id}/transfer`, { toAgentId: other }))
      claimed.set(id, other);
  } else if (choice < 0.6) {
    await server.api(agentId, 'POST', `/conversations/${id}/rating`, {});
  } else if (choice < 0.75) {
    await server.api(agentId, 'POST', `/conversations/${id}/close`, {});
  } else {
    await server.api(agentId, 'POST', `/conversations/${id}/tickets`, {
      title: '日程工单',
      content: '<p>回访客户</p>',
      priority: 'normal',
    });
  }
}

/** The send against the server for a while after its retry: undefined once stored once, else how it stands. */
async function notStoredAfterRetry(server: DayServer, send: AgentSend) {
  const deadline = Date.now() + 15_000;
  for (;;) {
    const stored = new Map([[send.conversationId, await server.messages(send.conversationId)]]);
    const [notOnce] = sendsNotStoredOnce([send], stored);
    if (!notOnce || Date.now() > deadline) return notOnce;
    await sleep(500);
  }
}

/** Where the server saw the texts of faulty sends: realtime frames and REST requests that carried them. */
async function sendTraces(server: DayServer, faults: readonly AgentSend[]): Promise<string[]> {
  const frames =
    await server.control<Array<{ type: string; connectionId: string; payload?: unknown }>>('realtime/received');
  const requests = await server.control<Array<{ method: string; path: string; body: string }>>('requests');
  return faults.flatMap((fault) => [
    ...frames
      .filter((frame) => JSON.stringify(frame.payload ?? '').includes(fault.text))
      .map((frame) => `${fault.text}: frame ${frame.type} on ${frame.connectionId} ${JSON.stringify(frame.payload)}`),
    ...requests
      .filter((request) => request.body.includes(fault.text))
      .map((request) => `${fault.text}: ${request.method} ${request.path} ${request.body}`),
  ]);
}

async function idleTraffic(server: DayServer): Promise<Record<string, number>> {
  const frames = await server.control<Array<{ type: string; agentId: string }>>('realtime/received');
  const requests =
    await server.control<Array<{ method: string; path: string; auth: { agentId: string | null } | null }>>('requests');
  const counts: Record<string, number> = {};
  const count = (key: string) => (counts[key] = (counts[key] ?? 0) + 1);
  for (const frame of frames) if (frame.agentId === DESKTOP_AGENT) count(`frame ${frame.type}`);
  for (const request of requests) {
    if (request.auth?.agentId === DESKTOP_AGENT) count(`${request.method} ${request.path}`);
  }
  return counts;
}
