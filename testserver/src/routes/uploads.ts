import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { badRequest, fail, notFound, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';
import { authed, bodyOf, oneOf, type Caller, type Fields } from './access';
import { visibleConversation } from './conversationAccess';
import { imageTypeOf } from './imageContent';

const MAX_UPLOAD_BYTES = 8 * 1024 * 1024;

function signUpload(state: ServerState, id: string): string {
  return createHmac('sha256', state.uploadKey).update(id).digest('base64url');
}

function signatureMatches(state: ServerState, id: string, given: string): boolean {
  const expected = Buffer.from(signUpload(state, id));
  const actual = Buffer.from(given);
  return expected.length === actual.length && timingSafeEqual(expected, actual);
}

const MEDIA_TYPES = ['image', 'video', 'audio', 'file'] as const;
/** The pictures the web client uploads outside a conversation, each an image. */
const GENERAL_RESOURCES = ['agent-avatar', 'quick-reply-image', 'welcome-message-image'];

/**
 * A signed upload address, for the two kinds of request the web client sends: a chat
 * attachment {app, mediaType, scene "chat", conversationId of a conversation the caller may
 * see}, or a picture {app, mediaType "image", scene "general", resourceType}; either may
 * state a smaller size limit. The media type travels with the address and the file must fit it.
 */
function signature(caller: Caller, body: Fields): Reply {
  if (body.app !== 'ondaro') return badRequest('app无效', 'INVALID_FIELD');
  const mediaType = oneOf(body, 'mediaType', MEDIA_TYPES);
  const scene = oneOf(body, 'scene', ['chat', 'general'] as const);
  if (scene === 'chat') {
    visibleConversation(caller, typeof body.conversationId === 'string' ? body.conversationId : '');
  } else {
    if (mediaType !== 'image') return badRequest('mediaType无效', 'INVALID_FIELD');
    if (!GENERAL_RESOURCES.includes(String(body.resourceType))) return badRequest('resourceType无效', 'INVALID_FIELD');
  }
  const limit = body.maxSizeBytes === undefined ? MAX_UPLOAD_BYTES : Number(body.maxSizeBytes);
  if (!Number.isInteger(limit) || limit <= 0 || limit > MAX_UPLOAD_BYTES)
    return badRequest('maxSizeBytes无效', 'INVALID_FIELD');
  const id = randomBytes(12).toString('hex');
  caller.state.data.runtime.uploadLimits.set(id, { maxBytes: limit, mediaType });
  return ok({ uploadUrl: `/api/uploads/files/${id}`, signature: signUpload(caller.state, id) });
}

/** Whether a file of MIME type `type` is of the media type the address was signed for. */
function fitsMediaType(mediaType: string, type: string): boolean {
  return mediaType === 'file' || type.startsWith(`${mediaType}/`);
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
      const signed = context.state.data.runtime.uploadLimits.get(id) ?? {
        maxBytes: MAX_UPLOAD_BYTES,
        mediaType: 'file',
      };
      if (bytes.length > signed.maxBytes) return fail(413, '文件过大', 'FILE_TOO_LARGE');
      if (!fitsMediaType(signed.mediaType, file.type)) return badRequest('文件类型与上传类型不符', 'INVALID_FILE_TYPE');
      // A picture is kept under the type its bytes show; one that is no picture is refused.
      const claimsImage = signed.mediaType === 'image' || file.type.startsWith('image/');
      const type = claimsImage ? imageTypeOf(bytes) : file.type;
      if (!type) return badRequest('图片内容无效，请上传 JPG、PNG、GIF 或 WebP 图片', 'INVALID_FILE_CONTENT');
      const name = file.name || 'file';
      context.state.uploads.set(id, { name, type, bytes });
      const url = `/uploads/files/${id}/${encodeURIComponent(name)}`;
      const mediaType = type.split('/')[0] || 'file';
      return ok(
        { id, fileId: id, fileName: name, name, size: bytes.length, mimeType: type, mediaType, url },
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
