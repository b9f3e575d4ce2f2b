import { DownloadOutlined, FolderAddOutlined, PlusOutlined, ReloadOutlined, UploadOutlined } from '@ant-design/icons';
import { Button, Space, Tooltip } from 'antd';
import { useRef } from 'react';
import { IMPORT_ACCEPT } from './library';
import type { QuickReplyLibrary } from './useQuickReplyLibrary';

export interface LibraryToolbarProps {
  library: QuickReplyLibrary;
  /** Import, export and the new category and resource: personal resources only. */
  managing: boolean;
  /** Icons without their texts, for the narrow panel. */
  compact: boolean;
  onCreateCategory: () => void;
  onCreateResource: () => void;
}

/** The library's refresh, import and export show their own failures: the toolbar drops them. */
export function LibraryToolbar({
  library,
  managing,
  compact,
  onCreateCategory,
  onCreateResource,
}: LibraryToolbarProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const { busy } = library;
  const label = (text: string) => (compact ? undefined : text);
  return (
    <Space size={4} wrap>
      <Tooltip title="刷新">
        <Button size="small" icon={<ReloadOutlined />} onClick={() => void library.refresh()}>
          {label('刷新')}
        </Button>
      </Tooltip>
      {managing && (
        <>
          <Tooltip title="仅导入当前客服个人资源；“分类类别”填写“个人”或留空">
            <Button
              size="small"
              icon={<UploadOutlined />}
              loading={busy.importing}
              onClick={() => fileInput.current?.click()}
            >
              {label('导入')}
            </Button>
          </Tooltip>
          <Tooltip title="导出个人快捷资源">
            <Button
              size="small"
              icon={<DownloadOutlined />}
              loading={busy.exporting}
              onClick={() => void library.exportFile()}
            >
              {label('导出')}
            </Button>
          </Tooltip>
          <Tooltip title="新增分类">
            <Button size="small" icon={<FolderAddOutlined />} onClick={onCreateCategory}>
              {label('新增分类')}
            </Button>
          </Tooltip>
          <Button size="small" type="primary" icon={<PlusOutlined />} onClick={onCreateResource}>
            {compact ? '新增' : '新增资源'}
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept={IMPORT_ACCEPT}
            hidden
            data-testid="quick-reply-import"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              if (file) void library.importFile(file);
            }}
          />
        </>
      )}
    </Space>
  );
}
