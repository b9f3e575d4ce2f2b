import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { badRequest, fail, notFound, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';
import { authed, bodyOf, type Caller, type Fields } from './access';
import { visibleConversation } from './conversationAccess';

const MAX_UPLOAD_BYTES = 8 * 1024 * 1024;

function signUpload(state: ServerState, id: string): string {
  return createHmac('sha256', state.uploadKey).update(id).digest('base64url');
}

function signatureMatches(state: ServerState, id: string, given: string): boolean {
  const expected = Buffer.from(signUpload(state, id));
  const actual = Buffer.from(given);
  return expected.length === actual.length && timingSafeEqual(expected, actual);
}

const MEDIA_TYPES = ['image', 'video', 'audio', 'file'];
const SCENES = ['chat', 'general'];

/**
 * A signed upload address. What the request states is checked when it is there: the media
 * type, the scene (a chat upload needs a conversation the caller may see) and the size limit.
 */
function signature(caller: Caller, body: Fields): Reply {
  if (body.mediaType !== undefined && !MEDIA_TYPES.includes(String(body.mediaType)))
    return badRequest('mediaType无效', 'INVALID_FIELD');
  if (body.scene !== undefined && !SCENES.includes(String(body.scene))) return badRequest('scene无效', 'INVALID_FIELD');
  if (body.scene === 'chat')
    visibleConversation(caller, typeof body.conversationId === 'string' ? body.conversationId : '');
  const limit = body.maxSizeBytes === undefined ? MAX_UPLOAD_BYTES : Number(body.maxSizeBytes);
  if (!Number.isInteger(limit) || limit <= 0 || limit > MAX_UPLOAD_BYTES)
    return badRequest('maxSizeBytes无效', 'INVALID_FIELD');
  const id = randomBytes(12).toString('hex');
  caller.state.data.runtime.uploadLimits.set(id, limit);
  return ok({ uploadUrl: `/api/uploads/files/${id}`, signature: signUpload(caller.state, id) });
}

/** The signed two-step upload: a signature first, then the multipart file to the signed address. */
export function uploadRoutes(router: Router): Router {
  return router
    .add(
      'POST',
      '/api/uploads/signatures',
      authed((context, caller) => signature(caller, bodyOf(context))),
    )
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
      const limit = context.state.data.runtime.uploadLimits.get(id) ?? MAX_UPLOAD_BYTES;
      if (bytes.length > limit) return fail(413, '文件过大', 'FILE_TOO_LARGE');
      const name = file.name || 'file';
      context.state.uploads.set(id, { name, type: file.type, bytes });
      const url = `/uploads/files/${id}/${encodeURIComponent(name)}`;
      const mediaType = file.type.split('/')[0] || 'file';
      return ok(
        { id, fileId: id, fileName: name, name, size: bytes.length, mimeType: file.type, mediaType, url },
        '文件已上传',
      );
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
