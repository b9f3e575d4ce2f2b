// A plain debugging-protocol connection to one page of a Qt WebEngine program, for the
// benchmarks that drive the program's own engine (Qt WebEngine has no browser contexts, so
// Playwright's connection does not fit them all).
import { WebSocket } from 'ws';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * Waits (100 ms a look, at most `attempts` looks) for a page whose address `isTarget` accepts,
 * then opens its socket. `request` sends one command and resolves with its whole answer; with
 * `timeoutMs` it fails when none comes in that time. `onEvent(listener)` hears the page's events
 * (messages without an id) as `{ method, params }`.
 */
export async function openPageSocket(debugPort, isTarget, missing, attempts = 300) {
  let target;
  for (let attempt = 0; !target; attempt += 1) {
    if (attempt > attempts) throw new Error(missing);
    await sleep(100);
    const pages = await fetch(`http://127.0.0.1:${debugPort}/json/list`)
      .then((answer) => answer.json())
      .catch(() => []);
    target = pages.find((page) => isTarget(page.url));
  }
  const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((done, fail) => socket.once('open', done).once('error', fail));
  let nextId = 0;
  const pending = new Map();
  const listeners = new Set();
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id === undefined) {
      for (const listener of listeners) listener(message);
      return;
    }
    pending.get(message.id)?.(message);
    pending.delete(message.id);
  });
  const request = (method, params = {}, timeoutMs = 0) =>
    new Promise((done, fail) => {
      nextId += 1;
      const id = nextId;
      const timer =
        timeoutMs > 0
          ? setTimeout(() => fail(new Error(`no answer to ${method}: has the program ended?`)), timeoutMs)
          : undefined;
      pending.set(id, (message) => {
        clearTimeout(timer);
        done(message);
      });
      socket.send(JSON.stringify({ id, method, params }));
    });
  const onEvent = (listener) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  };
  return { request, onEvent, close: () => socket.close() };
}
