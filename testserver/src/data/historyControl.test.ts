import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestServer, type TestServer } from '../server';
import type { Session } from '../state';

let server: TestServer;
beforeAll(async () => {
  server = await startTestServer();
});
afterAll(() => server.close());

async function call(method: string, path: string, body?: unknown, token?: string) {
  const response = await fetch(`${server.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json()) as { data: unknown } };
}

describe('older messages for long histories', () => {
  it.each([[0], [5001], [1.5], ['10']])('refuses the count %j', async (count) => {
    expect((await call('POST', '/__control/conversations/c-2001/older-messages', { count })).status).toBe(400);
  });

  it('adds messages before the conversation began, which the message list pages newest first', async () => {
    const added = await call('POST', '/__control/conversations/c-2001/older-messages', {
      count: 250,
      keywordEvery: 50,
    });
    expect(added.body.data).toEqual({ added: 250 });
    const { token } = (await call('POST', '/__control/sessions', { agentId: 'a-1001' })).body.data as Session;
    const page = await call('GET', '/api/ondaro/messages?conversationId=c-2001&limit=100&offset=200', undefined, token);
    // Past the 9 seeded messages and 191 older ones.
    const messages = page.body.data as { content: string; sentAt: string }[];
    expect(messages).toHaveLength(59);
    expect(messages[0]?.content).toBe('历史消息 192');
    expect(messages.filter((message) => message.content.startsWith('发票')).map((message) => message.content)).toEqual([
      '发票 历史消息 200',
      '发票 历史消息 250',
    ]);
    expect([...messages].sort((a, b) => (a.sentAt < b.sentAt ? 1 : -1))).toEqual(messages);
  });
});
