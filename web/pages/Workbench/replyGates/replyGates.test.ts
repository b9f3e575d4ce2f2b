// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../../../core/api/apiError';
import type { ReplyState } from '../../../core/api/client/conversations';
import { canReplyToConversation, replyDisabledReason, resolveReplyPolicy, type ReplyGateInputs } from './replyGate';
import { ReplyStateChecks } from './replyStateChecks';
import { createTypingPreview } from './typingPreview';

const repliable: ReplyGateInputs = {
  conversationStatus: 'active',
  agentPostCloseReply: false,
  visitorStatus: 'online',
  visitorBlocked: false,
  currentAgentCanReply: true,
  agentHasId: true,
  assignedToCurrent: true,
};

describe('reply gate', () => {
  it.each<[string, Partial<ReplyGateInputs>, string | undefined]>([
    ['active, assigned, agent online', {}, undefined],
    ['blacklisted in mixed case with a trailing space', { visitorStatus: 'BlackListed ' }, '当前会话不可回复'],
    ['visitor shown as blocked', { visitorStatus: 'blocked', visitorBlocked: true }, '访客已拉黑，不能发送消息'],
    ['closed with post-close replies', { conversationStatus: 'closed', agentPostCloseReply: true }, undefined],
    ['closed without post-close replies', { conversationStatus: 'closed' }, '当前服务端不支持已结束会话追加消息'],
    ['queued', { conversationStatus: 'queue' }, '请先接入会话再回复'],
    ['assigned to someone else', { assignedToCurrent: false }, '当前会话未分配给你，不能回复'],
    ['agent offline', { currentAgentCanReply: false }, '当前客服处于离线状态，请先切换为在线、忙碌或离开'],
    [
      'agent without id',
      { currentAgentCanReply: false, agentHasId: false, assignedToCurrent: false },
      '缺少当前客服身份，不能发送消息',
    ],
  ])('%s', (_name, change, reason) => {
    const inputs = { ...repliable, ...change };
    expect(canReplyToConversation(inputs)).toBe(reason === undefined);
    if (reason) expect(replyDisabledReason(inputs)).toBe(reason);
  });

  it.each<[string, boolean, ReplyState | undefined, string]>([
    ['wecom', true, { applicable: true, deliveryMode: 'wecom_native_kf' }, 'wecom_policy'],
    ['wecom', true, { applicable: true, deliveryMode: 'proxy' }, 'unresolved'],
    ['wecom', true, undefined, 'unresolved'],
    ['official_account', true, { applicable: true }, 'wechat_policy'],
    ['official_account', true, { applicable: false }, 'visitor_presence'],
    ['mini_program', true, undefined, 'unresolved'],
    ['web', false, undefined, 'visitor_presence'],
  ])('policy of %s (%j)', (channel, onStateChannel, state, policy) => {
    expect(resolveReplyPolicy(onStateChannel, state, channel)).toBe(policy);
  });
});

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('reply state checks', () => {
  const failure = (status: number) => new OndaroApiError('x', status);

  it.each([
    { answers: [503, 'ok'], result: true, attemptsAt: [0, 600], failed: false },
    { answers: [404], result: false, attemptsAt: [0], failed: true },
    { answers: [429, 500, 'ok'], result: true, attemptsAt: [0, 600, 2400], failed: false },
    { answers: [502, 502, 502], result: false, attemptsAt: [0, 600, 2400], failed: true },
  ])('answers $answers', async ({ answers, result, attemptsAt, failed }) => {
    const seenAt: number[] = [];
    const checks = new ReplyStateChecks({
      getReplyState: async () => {
        const answer = answers[seenAt.length];
        seenAt.push(Date.now());
        if (answer === 'ok') return { ok: true, message: '', data: { applicable: true } };
        throw failure(answer as number);
      },
      channelOf: () => 'official_account',
      onChange: () => undefined,
    });
    const check = checks.check('c1');
    expect(checks.check('c1')).toBe(check);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await check).toBe(result);
    expect(seenAt).toEqual(attemptsAt);
    expect(checks.entry('c1')).toMatchObject({
      checking: false,
      failed,
      state: result ? { applicable: true } : undefined,
    });
  });

  it('does not check a channel without a reply window; a forced check wins over the running one', async () => {
    let calls = 0;
    const checks = new ReplyStateChecks({
      getReplyState: async () => {
        calls += 1;
        return { ok: true, message: '', data: { applicable: true, call: calls } };
      },
      channelOf: (id) => (id === 'web1' ? 'web' : 'wecom'),
      onChange: () => undefined,
    });
    expect(await checks.check('web1')).toBe(false);
    const first = checks.check('c1');
    const forced = checks.check('c1', undefined, { force: true });
    expect(forced).not.toBe(first);
    await vi.advanceTimersByTimeAsync(0);
    expect([await first, await forced]).toEqual([false, true]);
    // The superseded check stopped before it asked.
    expect(checks.entry('c1').state).toEqual({ applicable: true, call: 1 });
  });
});

describe('typing preview', () => {
  function setUp() {
    const frames: string[] = [];
    let target: string | undefined = 'c1';
    const connection = {};
    const preview = createTypingPreview(
      {
        sendAgentTyping: (id, text, typing) => (frames.push(`${Date.now()} ${id} ${typing} ${text}`), true),
        getTypingConnection: () => connection,
      },
      { previewTarget: () => target },
    );
    return { frames, preview, retarget: (id: string | undefined) => (target = id) };
  }

  it('typing a, ab, abc within 200 ms sends one frame; a blank draft stops at once', async () => {
    const { frames, preview } = setUp();
    preview.send('a');
    await vi.advanceTimersByTimeAsync(100);
    preview.send('ab');
    await vi.advanceTimersByTimeAsync(100);
    preview.send('abc');
    await vi.advanceTimersByTimeAsync(1000);
    expect(frames).toEqual(['0 c1 true a']);
    await vi.advanceTimersByTimeAsync(300);
    expect(frames).toEqual(['0 c1 true a', '1500 c1 true abc']);
    preview.send('abcd');
    preview.send('');
    await vi.advanceTimersByTimeAsync(3000);
    expect(frames).toEqual(['0 c1 true a', '1500 c1 true abc', '1500 c1 false ']);
  });

  it('repeats a kept draft every 1.5 s and stops the conversation left', async () => {
    const { frames, preview, retarget } = setUp();
    for (let at = 0; at <= 3000; at += 1500) {
      preview.send('hi');
      await vi.advanceTimersByTimeAsync(1500);
    }
    expect(frames).toEqual(['0 c1 true hi', '1500 c1 true hi', '3000 c1 true hi']);
    retarget('c2');
    preview.stop('c1');
    preview.send('yo');
    expect(frames.slice(3)).toEqual(['4500 c1 false ', '4500 c2 true yo']);
  });
});
