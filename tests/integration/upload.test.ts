// @vitest-environment node
// The upload runs with the platform's own FormData and File (jsdom's cannot be sent by fetch).
import { beforeEach, describe, expect, it } from 'vitest';
import { uploadSignedFile, type UploadSignature } from '../../web/core/api/upload';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { ONE_PIXEL_PNG, PICTURE_HEADS } from '../support/pictures';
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
    const file = new File([ONE_PIXEL_PNG], 'a.png', { type: 'image/png' });
    const uploaded = await uploadSignedFile(await signature(AVATAR), file);
    expect(uploaded).toMatchObject({
      ok: true,
      message: '文件已上传',
      data: { fileId: expect.any(String), size: ONE_PIXEL_PNG.length },
    });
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
    const bytes = type in PICTURE_HEADS ? PICTURE_HEADS[type as keyof typeof PICTURE_HEADS] : 'x';
    const uploaded = await uploadSignedFile(await signature(body), new File([bytes], 'f', { type }));
    expect(uploaded.ok).toBe(true);
  });

  it.each(Object.entries(PICTURE_HEADS))('keeps a %s picture under the type its bytes show', async (type, bytes) => {
    const uploaded = await uploadSignedFile(await signature(AVATAR), new File([bytes], 'f.png', { type: 'image/png' }));
    expect(uploaded.data).toMatchObject({ mimeType: type, mediaType: 'image' });
    const served = await fetch(`${api.url}${String(uploaded.data?.url)}`);
    expect(served.headers.get('content-type')).toBe(type);
  });

  it.each([
    ['text claimed as a PNG', AVATAR, new File(['not a picture'], 'a.png', { type: 'image/png' })],
    ['a cut PNG signature', AVATAR, new File([ONE_PIXEL_PNG.subarray(0, 4)], 'a.png', { type: 'image/png' })],
    ['RIFF audio claimed as WebP', AVATAR, new File(['RIFF\0\0\0\0WAVE'], 'a.webp', { type: 'image/webp' })],
    [
      'an image attachment of no picture',
      { ...CHAT_FILE, mediaType: 'image' },
      new File(['x'], 'a.jpg', { type: 'image/jpeg' }),
    ],
  ])('refuses %s', async (_case, body, file) => {
    const error = await uploadSignedFile(await signature(body), file).catch((caught: unknown) => caught);
    expect((error as Error).message).toBe('图片内容无效，请上传 JPG、PNG、GIF 或 WebP 图片');
  });

  it('refuses a file that is not of the signed media type', async () => {
    const error = await uploadSignedFile(
      await signature(AVATAR),
      new File(['x'], 'a.txt', { type: 'text/plain' }),
    ).catch((caught: unknown) => caught);
    expect((error as Error).message).toBe('文件类型与上传类型不符');
  });
});
