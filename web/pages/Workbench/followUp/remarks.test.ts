import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../../core/api/apiError';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { countServerMessages } from '../model/localRows';
import type { ProfileLoader } from '../profile/profileLoader';
import type { DodavaviProfile } from '../profile/profileTypes';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from '../store/testing/fakeWorkbench';
import { createRemarkActions, type RemarkActions } from './remarks';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const NOTE: ConversationNote = { id: 'n-1', agentId: 'agent-7', content: '旧备注', createdAt: '2026-03-05T01:00:00Z' };
const SAVED = { id: 'n-1', agentId: 'agent-7', content: '回访', createdAt: '2026-03-05T01:59:00Z' };

async function remarksOn(fields: Record<string, unknown> = {}) {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage([conversation('a', fields)]);
  await settle();
  const answer = (data: unknown) => vi.fn(() => Promise.resolve({ ok: true, data } as ApiResult<never>));
  const api = {
    saveConversationRemark: answer({ ...conversation('a', fields), noteTimeline: [SAVED] }),
    updateConversationRemark: answer({ ...conversation('a', fields), noteTimeline: [SAVED] }),
    deleteConversationRemark: answer({ ...conversation('a', fields), noteTimeline: [] }),
  };
  let profile = { visitorId: 'v-a', noteTimeline: [NOTE], notes: '旧备注' } as unknown as DodavaviProfile;
  const profiles = {
    updateProfiles: (change: (profile: DodavaviProfile) => DodavaviProfile | undefined) => {
      profile = change(profile) ?? profile;
    },
  } as unknown as ProfileLoader;
  const remarks = createRemarkActions(bench.store.core, profiles, api, (action) => action);
  const item = bench.snapshot.tabList[0] as ConversationItem;
  return { bench, api, remarks, item, profile: () => profile };
}

type Step = (remarks: RemarkActions, item: ConversationItem) => Promise<unknown>;

describe('remarks', () => {
  it.each<[string, Step, keyof Awaited<ReturnType<typeof remarksOn>>['api'], unknown[], string, string]>([
    [
      'a new remark',
      (r, c) => r.saveRemark(c, '  回访 '),
      'saveConversationRemark',
      ['a', '回访'],
      '会话备注已更新',
      '回访',
    ],
    [
      'an edit',
      (r, c) => r.saveRemark(c, '回访', NOTE),
      'updateConversationRemark',
      ['a', 'n-1', '回访'],
      '会话备注已更新',
      '回访',
    ],
    ['a deletion', (r, c) => r.deleteRemark(c, NOTE), 'deleteConversationRemark', ['a', 'n-1'], '会话备注已删除', ''],
  ])('%s calls the server, merges its notes and adds a local system line', async (_, step, call, args, line, notes) => {
    const { bench, api, remarks, item, profile } = await remarksOn();
    await step(remarks, item);
    expect(api[call]).toHaveBeenCalledWith(...args);
    const messages = bench.store.core.messages.get('a') ?? [];
    expect(messages).toEqual([expect.objectContaining({ id: `sys${NOW}`, content: line, senderType: 'system' })]);
    expect(countServerMessages(messages)).toBe(0);
    expect((profile().noteTimeline ?? []).map((note) => note.content)).toEqual(notes ? [notes] : []);
    expect(profile().notes).toBe(notes);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["another agent's conversation", { assignedAgentId: 'someone' }, '回访'],
    ['a blank text', {}, '   '],
  ])('writes nothing on %s', async (_, fields, text) => {
    const { api, remarks, item } = await remarksOn(fields);
    expect(await remarks.saveRemark(item, text)).toBe(false);
    expect(api.saveConversationRemark).not.toHaveBeenCalled();
  });
});
