// @vitest-environment jsdom
import { App } from 'antd';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeVisitorProfile } from '../../core/api/client/visitorProfile';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { rowOf } from './testing/records';
import { useCustomerDetail } from './useCustomerDetail';

const api = vi.hoisted(() => ({ getVisitorProfile: vi.fn(), contactDodavavi: vi.fn(), listConversations: vi.fn() }));
vi.mock('../../core/api/client', () => ({ ApiClient: api }));

interface Deferred {
  resolve(data: unknown): void;
  reject(error: unknown): void;
}

const deferred = (calls: Deferred[]) => () =>
  new Promise((resolve, reject) => calls.push({ resolve: (data) => resolve({ ok: true, data }), reject }));

let profiles: Deferred[] = [];
let histories: Deferred[] = [];
let latest: ReturnType<typeof useCustomerDetail> | undefined;
let rendered: Rendered | undefined;
const replaceRow = vi.fn();
const AGENTS: unknown[] = [];

function Probe() {
  latest = useCustomerDetail({ agents: AGENTS, replaceRow, clearChatHistory: () => undefined });
  return null;
}

beforeEach(() => {
  profiles = [];
  histories = [];
  replaceRow.mockReset();
  api.getVisitorProfile.mockImplementation(deferred(profiles));
  api.listConversations.mockImplementation(deferred(histories));
  rendered = renderInto(
    <App>
      <Probe />
    </App>,
  );
});

afterEach(() => rendered?.unmount());

const conversations = (...ids: string[]) => ids.map((id) => ({ id, startedAt: '2026-03-05T02:00:00Z' }));

describe('the customer detail guards', () => {
  it('drops the profile answer of a customer the detail no longer shows', async () => {
    await act(async () => void latest?.openDodavaviDetail(rowOf({ id: 'd-1', visitorId: 'v-1' })));
    await act(async () => void latest?.openDodavaviDetail(rowOf({ id: 'd-2', visitorId: 'v-2' })));
    await act(async () => profiles[0]?.resolve({ visitor: { id: 'v-1', name: '甲' } }));
    expect(replaceRow).not.toHaveBeenCalled();
    expect(histories).toHaveLength(0);
    await act(async () => profiles[1]?.resolve({ visitor: { id: 'v-2', name: '乙' } }));
    expect(replaceRow).toHaveBeenCalledTimes(1);
    expect(latest?.state.row?.id).toBe('d-2');
    expect(histories).toHaveLength(1);
  });

  it('keeps the entries, total and page of the last good history load when a later one fails', async () => {
    const row = rowOf({ id: 'd-1', visitorId: 'v-1' });
    await act(async () => void latest?.openDodavaviDetail(row));
    await act(async () => profiles[0]?.resolve(normalizeVisitorProfile({ visitor: { id: 'v-1' } })));
    await act(async () => histories[0]?.resolve({ items: conversations('c-1', 'c-2'), total: 23 }));
    expect(latest?.state).toMatchObject({ historyTotal: 23, historyPage: 1 });
    const shown = latest?.state.row;
    await act(async () => void latest?.loadServiceHistory(shown!, 2));
    expect(latest?.state).toMatchObject({ historyPage: 2, historyLoading: true });
    await act(async () => histories[1]?.reject(new Error('请求失败：500')));
    expect(latest?.state).toMatchObject({ historyTotal: 23, historyPage: 1, historyLoading: false });
    expect(latest?.state.row?.conversations.map((entry) => entry.id)).toEqual(['c-1', 'c-2']);
  });

  it('applies only the newest of two history pages', async () => {
    const row = rowOf({ id: 'd-1' });
    api.contactDodavavi.mockResolvedValue({ ok: true, data: [] });
    await act(async () => void latest?.openDodavaviDetail(row));
    const shown = latest!.state.row!;
    await act(async () => void latest?.loadServiceHistory(shown, 2));
    await act(async () => histories[1]?.resolve({ items: conversations('page-2'), total: 23 }));
    await act(async () => histories[0]?.resolve({ items: conversations('page-1'), total: 23 }));
    expect(latest?.state.row?.conversations.map((entry) => entry.id)).toEqual(['page-2']);
    expect(latest?.state.historyPage).toBe(2);
  });
});
