import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NimbrelInternals } from './nimbrel';

// The shell's own script that defines the page global, run against a stand-in window and web
// channel: what the page meets before, at and after its load.
const script = readFileSync(resolve(__dirname, '../../shell/nimbrel/qt/scripts/internals.js'), 'utf8');
const TRANSPORT_MISSING = '桌面程序的通道未能建立，请重新启动程序';

interface PageStandIn {
  internals: () => NimbrelInternals;
  window: EventTarget & { qt?: unknown };
  document: EventTarget;
  /** The texts the shell received, in order; undefined until the channel is made. */
  sent: string[] | undefined;
  giveTransport: () => void;
}

function loadScript(withTransport: boolean): PageStandIn {
  const page: PageStandIn = {
    internals: () => Reflect.get(page.window, '__NIMBREL_INTERNALS__') as NimbrelInternals,
    window: new EventTarget(),
    document: new EventTarget(),
    sent: undefined,
    giveTransport: () => {
      page.window.qt = { webChannelTransport: {} };
    },
  };
  // The web channel as the shell offers it: one object whose invoke takes the call texts.
  function channel(_transport: unknown, ready: (made: unknown) => void) {
    const sent: string[] = [];
    page.sent = sent;
    ready({
      objects: { nimbrel: { invoke: (text: string) => sent.push(text), deliver: { connect: () => undefined } } },
    });
  }
  const source = script
    .replace('__NIMBREL_LABEL__', '"main"')
    .replace('__NIMBREL_MAX_CALL_LENGTH__', '1048576')
    .replace('__NIMBREL_QWEBCHANNEL__', 'const QWebChannel = window.__channel');
  Reflect.set(page.window, '__channel', channel);
  if (withTransport) page.giveTransport();
  new Function('window', 'document', source)(page.window, page.document);
  return page;
}

const commandsOf = (page: PageStandIn) => (page.sent ?? []).map((text) => (JSON.parse(text) as { cmd: string }).cmd);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the shell page global', () => {
  it('makes the transport only after the load, and the calls made before it go out in order', async () => {
    const page = loadScript(true);
    void page.internals().invoke('first');
    void page.internals().invoke('second', { n: 2 });
    page.document.dispatchEvent(new Event('DOMContentLoaded'));
    await vi.advanceTimersByTimeAsync(500);
    expect(page.sent).toBeUndefined();
    page.window.dispatchEvent(new Event('load'));
    await vi.advanceTimersByTimeAsync(0);
    void page.internals().invoke('third');
    expect(commandsOf(page)).toEqual(['first', 'second', 'third']);
  });

  it('makes it a second after the document is parsed when the load is held up', async () => {
    const page = loadScript(true);
    page.document.dispatchEvent(new Event('DOMContentLoaded'));
    await vi.advanceTimersByTimeAsync(999);
    expect(page.sent).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.sent).toEqual([]);
  });

  it('refuses a call the transport never took within the bound, and sends the later ones once it comes', async () => {
    const page = loadScript(false);
    page.window.dispatchEvent(new Event('load'));
    const early = page.internals().invoke('early');
    const refused = expect(early).rejects.toBe(TRANSPORT_MISSING);
    await vi.advanceTimersByTimeAsync(30_000);
    await refused;
    page.giveTransport();
    void page.internals().invoke('late');
    await vi.advanceTimersByTimeAsync(100);
    expect(commandsOf(page)).toEqual(['late']);
  });
});
