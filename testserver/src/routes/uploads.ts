import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { authenticatedAgent } from '../auth';
import { badRequest, fail, notFound, ok, unauthorized } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';

const MAX_UPLOAD_BYTES = 8 * 1024 * 1024;

function signUpload(state: ServerState, id: string): string {
  return createHmac('sha256', state.uploadKey).update(id).digest('base64url');
}

function signatureMatches(state: ServerState, id: string, given: string): boolean {
  const expected = Buffer.from(signUpload(state, id));
  const actual = Buffer.from(given);
  return expected.length === actual.length && timingSafeEqual(expected, actual);
}

/** The signed two-step upload: a signature first, then the multipart file to the signed address. */
export function uploadRoutes(router: Router): Router {
  return router
    .add('POST', '/api/uploads/signatures', (context) => {
      if (!authenticatedAgent(context)) return unauthorized();
      const id = randomBytes(12).toString('hex');
      return ok({ uploadUrl: `/api/uploads/files/${id}`, signature: signUpload(context.state, id) });
    })
    .add('POST', '/api/uploads/files/:id', async (context) => {
      const id = context.params.id ?? '';
      const given = String(context.req.headers['x-upload-signature'] ?? '');
      if (!given || !signatureMatches(context.state, id, given)) return fail(403, '上传签名无效', 'BAD_SIGNATURE');
      if (context.state.uploads.has(id)) return fail(409, '上传地址已使用', 'UPLOAD_USED');
      const contentType = String(context.req.headers['content-type'] ?? '');
      if (!contentType.startsWith('multipart/form-data')) return badRequest('上传必须是 multipart/form-data');
      let file: File | string | null;
      try {
        const form = await new Request('http://upload.local/', {
          method: 'POST',
          headers: { 'Content-Type': contentType },
          body: context.rawBody,
        }).formData();
        file = form.get('file');
      } catch {
        return badRequest('无法读取上传内容');
      }
      if (!file || typeof file === 'string') return badRequest('缺少 file 字段');
      const bytes = Buffer.from(await file.arrayBuffer());
      if (bytes.length > MAX_UPLOAD_BYTES) return fail(413, '文件过大', 'FILE_TOO_LARGE');
      const name = file.name || 'file';
      context.state.uploads.set(id, { name, type: file.type, bytes });
      const url = `/uploads/files/${id}/${encodeURIComponent(name)}`;
      return ok({ id, fileId: id, fileName: name, size: bytes.length, mimeType: file.type, url }, '文件已上传');
    })
    .add('GET', '/uploads/files/:id/:name', ({ state, params }) => {
      const upload = state.uploads.get(params.id ?? '');
      if (!upload) return notFound('文件');
      return {
        status: 200,
        body: upload.bytes,
        headers: { 'Content-Type': upload.type || 'application/octet-stream' },
      };
    });
}
