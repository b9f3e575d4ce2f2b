import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../widgets/testing/renderInto';
import type { LibraryApi } from './libraryTypes';
import { useQuickReplyLibrary, type QuickReplyLibrary } from './useQuickReplyLibrary';

const category = (id: string, name: string, enabled = true) => ({
  id,
  scope: 'team' as const,
  name,
  sortOrder: 0,
  enabled,
  resourceCount: 0,
  replyCount: 0,
  fileCount: 0,
});

function fakeApi(categories: (scope: unknown) => Promise<unknown>) {
  return {
    listAssistResourceCategories: vi.fn((params: Record<string, unknown>) => categories(params.scope)),
    listAssistResources: vi.fn(() => Promise.resolve({ ok: true, data: { items: [], total: 0 } })),
  } as unknown as LibraryApi & Record<string, ReturnType<typeof vi.fn>>;
}

let library: QuickReplyLibrary;
let view: Rendered;
function mount(api: LibraryApi) {
  function Harness() {
    library = useQuickReplyLibrary({ warn: () => undefined, saveSpreadsheet: () => Promise.resolve(true), api });
    return null;
  }
  view = renderInto(<Harness />);
}

afterEach(() => {
  view.unmount();
  vi.useRealTimers();
});

describe('useQuickReplyLibrary', () => {
  it('sends no search for a keyword cleared within 250 ms', async () => {
    vi.useFakeTimers();
    const api = fakeApi(() => Promise.resolve({ ok: true, data: { items: [], total: 0 } }));
    mount(api);
    act(() => library.setKeyword('退'));
    act(() => {
      vi.advanceTimersByTime(200);
    });
    act(() => library.setKeyword(''));
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(api.listAssistResources).not.toHaveBeenCalled();
    act(() => library.setKeyword('退货'));
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(api.listAssistResources).toHaveBeenCalledWith(
      expect.objectContaining({ scope: 'team', keyword: '退货', status: 'enabled', pageSize: 200 }),
    );
  });

  it('drops a team answer that arrives after switching to personal, and hides disabled team categories', async () => {
    let answerTeam: (value: unknown) => void = () => undefined;
    const api = fakeApi((scope) =>
      scope === 'team'
        ? new Promise((resolve) => (answerTeam = resolve))
        : Promise.resolve({ ok: true, data: { items: [category('p', '我的', false)], total: 1 } }),
    );
    mount(api);
    act(() => library.switchScope('personal'));
    await vi.waitFor(() => expect(library.categories.map((item) => item.id)).toEqual(['p']));
    await act(async () => answerTeam({ ok: true, data: { items: [category('t', '问候')], total: 1 } }));
    expect(library.categories.map((item) => item.id)).toEqual(['p']);

    act(() => library.switchScope('team'));
    await vi.waitFor(() => expect(api.listAssistResourceCategories).toHaveBeenCalledTimes(3));
    await act(async () =>
      answerTeam({ ok: true, data: { items: [category('t', '问候'), category('off', '停用', false)], total: 2 } }),
    );
    expect(library.categories.map((item) => item.id)).toEqual(['t']);
  });
});
