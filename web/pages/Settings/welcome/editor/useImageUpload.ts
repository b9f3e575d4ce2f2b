import type { Editor } from '@tiptap/core';
import { App } from 'antd';
import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { ApiClient } from '../../../../core/api/client';
import { failureMessage } from '../../../../core/widgets';
import { welcomeImageProblem } from '../model/editorRules';

/** A stalled upload must not keep the message read-only for good. */
const UPLOAD_TIMEOUT_MS = 60_000;

function withTimeout<T>(work: Promise<T>, ms: number, text: string): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(text)), ms);
    work.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

export interface ImageUploadSetup {
  editorRef: MutableRefObject<Editor | null>;
  mounted: MutableRefObject<boolean>;
  disabled: boolean;
  onUploadingChange?(uploading: boolean): void;
}

/** Images go to the server one at a time and into the text where the cursor was. */
export function useImageUpload({ editorRef, mounted, disabled, onUploadingChange }: ImageUploadSetup) {
  const { message } = App.useApp();
  const [uploading, setUploading] = useState(false);
  const uploadingRef = useRef(false);
  const latest = useRef({ disabled, onUploadingChange });
  latest.current = { disabled, onUploadingChange };

  // The tab must never wait for an upload that can no longer end.
  useEffect(() => () => latest.current.onUploadingChange?.(false), []);

  const setUploadingState = (next: boolean) => {
    uploadingRef.current = next;
    setUploading(next);
    latest.current.onUploadingChange?.(next);
  };

  const uploadOne = async (file: File) => {
    const current = editorRef.current;
    if (!current || current.isDestroyed || !mounted.current || latest.current.disabled || uploadingRef.current) return;
    const problem = welcomeImageProblem(file);
    if (problem) {
      void message.error(problem);
      return;
    }
    setUploadingState(true);
    const point = current.state.selection.from;
    try {
      const result = await withTimeout(
        ApiClient.uploadWelcomeMessageImage(file),
        UPLOAD_TIMEOUT_MS,
        '图片上传超时，请重试',
      );
      if (!mounted.current || current.isDestroyed) return;
      const url = result.data?.url;
      if (!url) throw new Error('图片上传后未返回可用地址');
      const at = Math.min(point, current.state.doc.content.size);
      current
        .chain()
        .insertContentAt(at, { type: 'image', attrs: { src: url, alt: file.name } })
        .focus()
        .run();
    } catch (error) {
      if (mounted.current) void message.error(failureMessage(error, '图片上传失败'));
    } finally {
      if (mounted.current) setUploadingState(false);
    }
  };

  // The files of one paste or drop go one after another; a further pick meanwhile is ignored.
  // Never rejects: each upload shows its own failure, so the paste, drop and picker drop it.
  const uploadAll = async (files: File[]) => {
    if (uploadingRef.current) return;
    for (const file of files) await uploadOne(file);
  };

  return { uploading, uploadAll };
}
