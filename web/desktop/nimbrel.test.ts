import { describe, expect, it } from 'vitest';
import { FakeShell } from './testing/fakeShell';
import { nimbrelApiFrom, openWithSystem, type NimbrelWindow } from './nimbrel';

describe('framework page API', () => {
  it('refuses a page global without invoke or callbacks', () => {
    expect(() => nimbrelApiFrom(undefined)).toThrow();
    expect(() => nimbrelApiFrom({ invoke: () => Promise.resolve(null) } as never)).toThrow();
  });

  it('passes answers and error texts through unchanged', async () => {
    const shell = new FakeShell()
      .answer('ok', () => ({ a: 1 }))
      .answer('bad', () => {
        throw '不允许的窗口';
      });
    const api = nimbrelApiFrom(shell);
    await expect(api.invoke('ok', { x: 1 })).resolves.toEqual({ a: 1 });
    await expect(api.invoke('bad')).rejects.toBe('不允许的窗口');
    expect(shell.calls).toEqual([
      { command: 'ok', args: { x: 1 } },
      { command: 'bad', args: {} },
    ]);
  });

  it('listens through a registered callback and unlistens by event id', async () => {
    const shell = new FakeShell();
    const api = nimbrelApiFrom(shell);
    const received: unknown[] = [];
    const unlisten = await api.listen('agent:status', (payload) => received.push(payload));
    const [listen] = shell.commands('plugin:event|listen');
    expect(listen).toEqual({ event: 'agent:status', handler: expect.any(Number) });

    shell.emit('agent:status', { status: 'busy' });
    unlisten();
    unlisten();
    shell.emit('agent:status', { status: 'away' });

    expect(received).toEqual([{ status: 'busy' }]);
    expect(shell.commands('plugin:event|unlisten')).toEqual([{ event: 'agent:status', eventId: expect.any(Number) }]);
  });

  it('maps window operations to the framework names', async () => {
    const shell = new FakeShell().answer('plugin:window|is_maximized', () => true);
    const win = nimbrelApiFrom(shell).currentWindow;
    const cases: Array<[(w: NimbrelWindow) => Promise<unknown>, string, Record<string, unknown>]> = [
      [(w) => w.minimize(), 'plugin:window|minimize', {}],
      [(w) => w.toggleMaximize(), 'plugin:window|toggle_maximize', {}],
      [(w) => w.close(), 'plugin:window|close', {}],
      [(w) => w.startDragging(), 'plugin:window|start_dragging', {}],
      [(w) => w.setAlwaysOnTop(true), 'plugin:window|set_always_on_top', { value: true }],
      [(w) => w.setOverlayIcon(new Uint8Array([137, 80])), 'plugin:window|set_overlay_icon', { value: [137, 80] }],
      [(w) => w.setOverlayIcon(null), 'plugin:window|set_overlay_icon', { value: null }],
      [
        (w) => w.requestUserAttention('informational'),
        'plugin:window|request_user_attention',
        { value: 'informational' },
      ],
      [(w) => w.setBadgeLabel('99+'), 'plugin:window|set_badge_label', { value: '99+' }],
      [(w) => w.setBadgeCount(null), 'plugin:window|set_badge_count', { value: null }],
    ];
    for (const [call, command, args] of cases) {
      shell.calls.length = 0;
      await call(win);
      expect(shell.calls).toEqual([{ command, args }]);
    }
    await expect(win.isMaximized()).resolves.toBe(true);
    await expect(win.isFocused()).resolves.toBe(false);
  });

  it('opens an address with the shell-open operation', async () => {
    const shell = new FakeShell();
    await openWithSystem(nimbrelApiFrom(shell), 'https://example.com/a');
    expect(shell.calls).toEqual([{ command: 'plugin:shell|open', args: { path: 'https://example.com/a' } }]);
  });
});
