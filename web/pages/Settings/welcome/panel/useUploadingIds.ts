import { useState } from 'react';

/** The messages whose images are uploading now. */
export function useUploadingIds() {
  const [uploadingIds, setUploadingIds] = useState<ReadonlySet<string>>(new Set());
  const markUploading = (id: string, on: boolean) =>
    setUploadingIds((current) => {
      if (current.has(id) === on) return current;
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  return { uploading: uploadingIds.size > 0, markUploading };
}
