// @vitest-environment node
// The upload runs with the platform's own FormData and File (jsdom's cannot be sent by fetch).
import { beforeEach, describe, expect, it } from 'vitest';
import { uploadSignedFile, type UploadSignature } from '../../web/core/api/upload';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
let session: Session;

beforeEach(async () => {
  session = (await api.control('sessions', { method: 'POST', body: JSON.stringify({ agentId: 'a-1001' }) })) as Session;
});

/** The avatar upload's request, as the settings page sends it. */
const AVATAR = {
  app: 'ondaro',
  mediaType: 'image',
  scene: 'general',
  resourceType: 'agent-avatar',
  maxSizeBytes: 5242880,
};
const CHAT_FILE = { app: 'ondaro', mediaType: 'file', scene: 'chat', conversationId: 'c-2001' };

function askSignature(body: Record<string, unknown>): Promise<Response> {
  return fetch(`${api.url}/api/uploads/signatures`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${session.token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

async function signature(body: Record<string, unknown> = CHAT_FILE): Promise<UploadSignature> {
  return ((await (await askSignature(body)).json()) as { data: UploadSignature }).data;
}

describe('signed upload', () => {
  it('sends the file to the signed address with the signature only', async () => {
    const file = new File([new Uint8Array([1, 2, 3])], 'a.png', { type: 'image/png' });
    const uploaded = await uploadSignedFile(await signature(AVATAR), file);
    expect(uploaded).toMatchObject({ ok: true, message: '文件已上传', data: { fileId: expect.any(String), size: 3 } });
    const upload = ((await api.control('requests')) as RequestRecord[]).at(-1);
    expect(upload).toMatchObject({
      auth: null,
      uploadSignature: true,
      contentType: expect.stringMatching(/^multipart\/form-data; boundary=/),
    });
  });

  it.each([
    ['a forged signature', async () => ({ uploadUrl: '/api/uploads/files/abc', signature: 'forged' }), '上传签名无效'],
    [
      'a used address',
      async () => {
        const used = await signature();
        await uploadSignedFile(used, new Blob(['x']));
        return used;
      },
      '上传地址已使用',
    ],
  ])('%s fails with a plain error', async (_case, makeSignature, message) => {
    const error = await uploadSignedFile(await makeSignature(), new Blob(['x'])).catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toHaveProperty('status');
    expect((error as Error).message).toBe(message);
  });

  it.each([
    ['nothing stated', {}],
    ['no media type', { ...AVATAR, mediaType: undefined }],
    ['no scene', { ...AVATAR, scene: undefined }],
    ['another app', { ...AVATAR, app: 'other' }],
    ['an unknown media type', { ...CHAT_FILE, mediaType: 'voice' }],
    ['a picture that is no image', { ...AVATAR, mediaType: 'file' }],
    ['a picture for no known resource', { ...AVATAR, resourceType: 'banner' }],
    ['a chat upload without a conversation', { ...CHAT_FILE, conversationId: undefined }],
  ])('refuses a signature request with %s', async (_case, body) => {
    const response = await askSignature(body);
    expect(response.status).toBeGreaterThanOrEqual(400);
    expect(await response.json()).toMatchObject({ ok: false });
  });

  it.each([
    ['an audio attachment', { ...CHAT_FILE, mediaType: 'audio' }, 'audio/webm'],
    ['a quick-reply image', { ...AVATAR, resourceType: 'quick-reply-image', maxSizeBytes: undefined }, 'image/png'],
    ['a welcome image', { ...AVATAR, resourceType: 'welcome-message-image', maxSizeBytes: 8388608 }, 'image/jpeg'],
  ])('signs %s as the web client asks for it', async (_case, body, type) => {
    const uploaded = await uploadSignedFile(await signature(body), new File(['x'], 'f', { type }));
    expect(uploaded.ok).toBe(true);
  });

  it('refuses a file that is not of the signed media type', async () => {
    const error = await uploadSignedFile(
      await signature(AVATAR),
      new File(['x'], 'a.txt', { type: 'text/plain' }),
    ).catch((caught: unknown) => caught);
    expect((error as Error).message).toBe('文件类型与上传类型不符');
  });
});
