// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeFileStore } from '../../../core/session/testing/fakeFileStore';
import { createUnsentFiles } from '../../../core/session/unsentFiles';
import { createUnsentWork } from '../../../core/session/unsentWork';
import type { ChatMessage } from '../model/messageTypes';
import { fakeWorkbench, NOW, SCOPE } from '../store/testing/fakeWorkbench';
import { createUnsentSends } from './keptSends';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const echo = (clientMessageId: string, sendStatus: string, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id: `local-${clientMessageId}`,
  clientMessageId,
  from: 'agent',
  senderType: 'agent',
  content: `回复 ${clientMessageId}`,
  welcomeFormatting: false,
  time: '09:00',
  type: 'text',
  timestamp: new Date(NOW).toISOString(),
  sendStatus,
  localRow: true,
  ...extra,
});
const serverCopy = (clientMessageId: string): ChatMessage => ({
  ...echo(clientMessageId, ''),
  id: `m-${clientMessageId}`,
  timestamp: new Date(NOW - 60_000).toISOString(),
  sendStatus: undefined,
  localRow: undefined,
});

/** The device's storage, and a workbench page over it (a reload or another visit makes a new one). */
function device() {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
  const disk = fakeFileStore();
  const files = createUnsentFiles({ store: () => disk.store, scope: () => SCOPE });
  const work = createUnsentWork({ storage: () => storage, scope: () => SCOPE, files });
  const page = () => {
    const bench = fakeWorkbench('mine', { unsent: createUnsentSends(work, files) });
    bench.store.setScope(SCOPE);
    return bench;
  };
  /** The newest page of a conversation arrives, as the message store writes it. */
  const load = (bench: ReturnType<typeof page>, id: string, messages: ChatMessage[]) =>
    bench.store.updateMessages(id, (list) => [...list, ...messages]);
  const held = (bench: ReturnType<typeof page>, id: string) =>
    (bench.snapshot.messages.get(id) ?? []).map((message) => [message.id, message.sendStatus]);
  return { work, disk, page, load, held };
}

describe('unsent sends', () => {
  it('come back in place with their mark on the next page, a send still on its way as unconfirmed', () => {
    const { work, page, load, held } = device();
    const before = page();
    const list = before.store.sendTargets().list;
    list.insertEcho('c-1', echo('failed-1', 'failed', { sendError: '发送失败，请重试' }));
    list.insertEcho('c-2', echo('sending-1', 'sending'));
    list.insertEcho('c-2', echo('sent-1', 'sending'));
    list.replaceMessages('c-2', { localId: 'local-sent-1', clientMessageId: 'sent-1' }, [serverCopy('sent-1')]);
    before.store.setScope('');
    expect(Object.keys(work.sends())).toEqual(['c-1', 'c-2']);

    const after = page();
    load(after, 'c-1', [serverCopy('other')]);
    load(after, 'c-2', [serverCopy('sent-1')]);
    expect(held(after, 'c-1')).toEqual([
      ['m-other', undefined],
      ['local-failed-1', 'failed'],
    ]);
    expect(held(after, 'c-2')).toEqual([
      ['m-sent-1', undefined],
      ['local-sending-1', 'unknown'],
    ]);
  });

  it('are forgotten once the server holds them or the echo is removed', () => {
    const { work, page, load, held } = device();
    const before = page();
    before.store.sendTargets().list.insertEcho('c-1', echo('a', 'unknown'));
    before.store.sendTargets().list.insertEcho('c-1', echo('b', 'failed'));
    before.store.setScope('');

    const after = page();
    // The send whose result never came did reach the server.
    load(after, 'c-1', [serverCopy('a')]);
    expect(held(after, 'c-1')).toEqual([
      ['m-a', undefined],
      ['local-b', 'failed'],
    ]);
    after.store.sendTargets().list.removeMessages('c-1', ['local-b'], 'b');
    expect(work.sends()).toEqual({});
  });

  it('keep the file of a send that never reached the upload for the next page, until the send is removed', async () => {
    vi.useRealTimers();
    const { disk, page, load } = device();
    const picture = new File([new Uint8Array(3)], '报价.png', { type: 'image/png' });
    const before = page();
    const attachment = { name: '报价.png', size: '3 B', type: 'image' as const, sourceFile: picture };
    before.store.sendTargets().list.insertEcho('c-1', echo('pic', 'failed', { type: 'image', attachment }));
    // An uploaded file is sent by its id: its bytes need no keeping.
    const uploaded = { name: 'b.png', size: '1 B', type: 'image' as const, id: 'f1', sourceFile: picture };
    before.store.sendTargets().list.insertEcho('c-1', echo('up', 'failed', { type: 'image', attachment: uploaded }));
    await expect.poll(() => [...disk.records.values()].map((record) => record.id)).toEqual(['pic']);
    before.store.setScope('');

    const after = page();
    load(after, 'c-1', [serverCopy('other')]);
    const targets = after.store.sendTargets();
    expect((await targets.keptFile('c-1', 'pic'))?.name).toBe('报价.png');
    targets.list.removeMessages('c-1', ['local-pic'], 'pic');
    await expect.poll(() => disk.records.size).toBe(0);
  });
});
