import { PictureOutlined } from '@ant-design/icons';
import { Button, Input, message } from 'antd';
import { useRef } from 'react';
import { escapeHtml, sanitizeRichHtml } from '../../../core/text/richText';
import { failureMessage } from '../../../core/widgets';

/**
 * The resource's content as stored HTML. The shared rich-text editor and viewer take these
 * places once they are part of the client; the props are theirs.
 */
export function ResourceContentViewer({ value, className }: { value?: string; className?: string }) {
  return <div className={className} dangerouslySetInnerHTML={{ __html: sanitizeRichHtml(value) }} />;
}

export interface ResourceContentEditorProps {
  value?: string;
  onChange?: (html: string) => void;
  placeholder?: string;
  minHeight?: number;
  onImageUpload?: (file: File) => Promise<string>;
}

export function ResourceContentEditor({
  value = '',
  onChange,
  placeholder,
  minHeight = 180,
  onImageUpload,
}: ResourceContentEditorProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const insertImage = async (file: File) => {
    try {
      const url = await onImageUpload?.(file);
      if (url) onChange?.(`${value}<p><img src="${escapeHtml(url)}" alt="${escapeHtml(file.name)}"></p>`);
    } catch (error) {
      void message.error(failureMessage(error, '图片上传失败'));
    }
  };
  return (
    <div>
      <Input.TextArea
        value={value}
        placeholder={placeholder}
        style={{ minHeight }}
        onChange={(event) => onChange?.(event.target.value)}
      />
      {onImageUpload && (
        <>
          <Button size="small" icon={<PictureOutlined />} onClick={() => fileInput.current?.click()}>
            插入图片
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            hidden
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              if (file) void insertImage(file);
            }}
          />
        </>
      )}
    </div>
  );
}
