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

async function signature(): Promise<UploadSignature> {
  const response = await fetch(`${api.url}/api/uploads/signatures`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${session.token}`, 'Content-Type': 'application/json' },
    body: '{}',
  });
  return ((await response.json()) as { data: UploadSignature }).data;
}

describe('signed upload', () => {
  it('sends the file to the signed address with the signature only', async () => {
    const file = new File([new Uint8Array([1, 2, 3])], 'a.png', { type: 'image/png' });
    const uploaded = await uploadSignedFile(await signature(), file);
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
});
