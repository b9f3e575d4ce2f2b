import { readJsonBody, envelopeMessage, type ApiResult } from './apiError';
import { resolveApiUrl } from './apiBase';

export interface UploadSignature {
  uploadUrl: string;
  signature: string;
}

/** The stored file as the server describes it; readers take the id and address forms they know. */
export interface UploadedFile {
  id?: string;
  fileId?: string;
  file_id?: string;
  publicUrl?: string;
  fileUrl?: string;
  file_url?: string;
  url?: string;
  [field: string]: unknown;
}

/**
 * Second step of an upload: the file goes to the signed address with the signature header,
 * without the bearer token or a time-out.
 */
export async function uploadSignedFile(signature: UploadSignature, file: Blob): Promise<ApiResult<UploadedFile>> {
  const form = new FormData();
  form.append('file', file);
  const response = await fetch(resolveApiUrl(signature.uploadUrl), {
    method: 'POST',
    headers: { 'X-Upload-Signature': signature.signature },
    body: form,
  });
  const envelope = await readJsonBody(response);
  if (response.status < 200 || response.status > 299 || envelope.ok === false) {
    throw new Error(envelopeMessage(envelope) || `上传失败：${response.status}`);
  }
  const result: ApiResult<UploadedFile> = {
    ok: envelope.ok ?? true,
    message: envelopeMessage(envelope) || '文件已上传',
  };
  if ('data' in envelope) result.data = envelope.data as UploadedFile;
  return result;
}
