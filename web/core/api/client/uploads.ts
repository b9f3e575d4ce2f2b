import type { ApiResult } from '../apiError';
import { resolveAssetUrl } from '../assetUrl';
import { request } from '../request';
import { uploadSignedFile, type UploadSignature, type UploadedFile } from '../upload';
import { json } from './commandFirst';
import { asRecord, firstNonEmptyText } from '../../records/readers';

/** The first step of every upload: a signature through the request layer (token, 15 s, 401 rule). */
export async function requestUploadSignature(body: Record<string, unknown>): Promise<UploadSignature> {
  const result = await request<UploadSignature>('/api/uploads/signatures', json('POST', body));
  const data = asRecord(result.data);
  // Without an address the file would go to the API host's root: refuse it instead.
  if (typeof data.uploadUrl !== 'string' || !data.uploadUrl.trim()) throw new Error('上传签名无效');
  return { uploadUrl: data.uploadUrl, signature: String(data.signature ?? '') };
}

const IMAGE = { app: 'ondaro', mediaType: 'image', scene: 'general' };
const ADDRESS_FIELDS = ['publicUrl', 'fileUrl', 'file_url', 'url'];

/** Quick-reply image: the upload's data plus fileId, fileUrl and the resolved url. */
export async function uploadAssistResourceImage(file: Blob): Promise<ApiResult<UploadedFile>> {
  const uploaded = await uploadSignedFile(
    await requestUploadSignature({ ...IMAGE, resourceType: 'quick-reply-image' }),
    file,
  );
  const data = asRecord(uploaded.data);
  const fileUrl = firstNonEmptyText(data, ADDRESS_FIELDS);
  return {
    ...uploaded,
    data: {
      ...data,
      fileId: firstNonEmptyText(data, ['id', 'fileId', 'file_id']),
      fileUrl,
      url: resolveAssetUrl(fileUrl),
    },
  };
}

export async function uploadWelcomeMessageImage(file: Blob): Promise<ApiResult<UploadedFile>> {
  const uploaded = await uploadSignedFile(
    await requestUploadSignature({ ...IMAGE, resourceType: 'welcome-message-image', maxSizeBytes: 8388608 }),
    file,
  );
  const data = asRecord(uploaded.data);
  return { ...uploaded, data: { ...data, url: resolveAssetUrl(firstNonEmptyText(data, ADDRESS_FIELDS)) } };
}

/** The settings page reads publicUrl, else url, of the data as the server sent it. */
export async function uploadProfileAvatar(file: Blob): Promise<ApiResult<UploadedFile>> {
  return uploadSignedFile(
    await requestUploadSignature({ ...IMAGE, resourceType: 'agent-avatar', maxSizeBytes: 5242880 }),
    file,
  );
}
