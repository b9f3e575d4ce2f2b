import {
  DeleteOutlined,
  DownloadOutlined,
  EditOutlined,
  FolderAddOutlined,
  PlusOutlined,
  ReloadOutlined,
  UploadOutlined,
} from '@ant-design/icons';
import { Button, Collapse, Empty, Input, Modal, Segmented, Space, Spin, Tag, Tooltip } from 'antd';
import { useRef, useState } from 'react';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import { logCoreDiagnostic } from '../desktopPort';
import { isImageOnly } from '../text/richText';
import { IMPORT_ACCEPT, isFixedCategory, type ResourceScope } from './library';
import { CategoryEditor, ResourceEditor, type EditorState } from './editors';
import { ResourceRow } from './ResourceRow';
import { useQuickReplyLibrary, type SaveSpreadsheet, type WarnDialog } from './useQuickReplyLibrary';
import styles from './QuickReplyPanel.module.css';

export type ReplySelect = (contentHtml: string, resource: AssistResource) => void;

export interface QuickReplyPanelProps {
  /** How an export is saved where the page runs. */
  saveSpreadsheet: SaveSpreadsheet;
  compact?: boolean;
  managePersonal?: boolean;
  selectionDisabled?: boolean;
  className?: string;
  onSelect?: ReplySelect;
  onReplySelect?: ReplySelect;
}

const SCOPES = [
  { label: '团队', value: 'team' },
  { label: '个人', value: 'personal' },
];

/** The agent's quick resources: team ones to read, personal ones to keep; a chosen one goes to the callback. */
export function QuickReplyPanel({
  saveSpreadsheet,
  compact = false,
  managePersonal = true,
  selectionDisabled = false,
  className,
  onSelect,
  onReplySelect,
}: QuickReplyPanelProps) {
  const [modal, modalHolder] = Modal.useModal();
  const warn: WarnDialog = (title, [summary, ...errors]) => {
    modal.warning({
      title,
      content: (
        <div>
          <p>{summary}</p>
          {errors.map((line) => (
            <p key={line}>{line}</p>
          ))}
        </div>
      ),
    });
  };
  const library = useQuickReplyLibrary({ warn, saveSpreadsheet });
  const [categoryEditor, setCategoryEditor] = useState<EditorState<AssistResourceCategory>>(null);
  const [resourceEditor, setResourceEditor] = useState<EditorState<AssistResource>>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const { scope, busy, search } = library;
  const managing = scope === 'personal' && managePersonal;
  const selectable = Boolean(onSelect ?? onReplySelect);

  const activate = (resource: AssistResource, categoryEnabled: boolean) => {
    logCoreDiagnostic('quick_reply.resource_activated', {
      resourceId: resource.id,
      scope,
      contentLength: resource.contentHtml.length,
      imageOnly: isImageOnly(resource.contentHtml),
      selectionDisabled,
      enabled: resource.enabled,
      hasOnSelect: Boolean(onSelect),
      hasOnReplySelect: Boolean(onReplySelect),
    });
    if (selectionDisabled || !resource.enabled || !categoryEnabled) return;
    (onSelect ?? onReplySelect)?.(resource.contentHtml, resource);
  };

  // The dialogs settle through their own buttons; nothing waits for them.
  const confirmCategoryDelete = (category: AssistResourceCategory) =>
    void modal.confirm({
      title: '删除这个分类？',
      content: '分类中的资源会自动移入未分类。',
      okText: '删除',
      okButtonProps: { danger: true },
      cancelText: '取消',
      onOk: () => library.deleteCategory(category),
    });
  const confirmResourceDelete = (resource: AssistResource) =>
    void modal.confirm({
      title: '删除这条资源？',
      content: '删除后无法恢复。',
      okText: '删除',
      okButtonProps: { danger: true },
      cancelText: '取消',
      onOk: () => library.deleteResource(resource),
    });

  const label = (text: string) => (compact ? undefined : text);
  // The library's refresh, import and export show their own failures: the toolbar drops them.
  const toolbar = (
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
            <Button size="small" icon={<FolderAddOutlined />} onClick={() => setCategoryEditor({ mode: 'create' })}>
              {label('新增分类')}
            </Button>
          </Tooltip>
          <Button
            size="small"
            type="primary"
            icon={<PlusOutlined />}
            onClick={() => setResourceEditor({ mode: 'create' })}
          >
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

  const header = (category: AssistResourceCategory) => (
    <div className={styles.categoryHeader}>
      <span className="copyableText">{category.name}</span>
      <span className={styles.categoryMeta}>({category.resourceCount})</span>
      <span className={styles.categoryMeta}>排序 {category.sortOrder}</span>
      {!category.enabled && <Tag>已停用</Tag>}
    </div>
  );
  const categoryActions = (category: AssistResourceCategory) =>
    managing && !isFixedCategory(category) ? (
      <span className={styles.rowActions} onClick={(event) => event.stopPropagation()}>
        <Button
          size="small"
          type="text"
          icon={<EditOutlined />}
          title="编辑分类"
          onClick={() => setCategoryEditor({ mode: 'edit', record: category })}
        />
        <Button
          size="small"
          type="text"
          danger
          icon={<DeleteOutlined />}
          title="删除分类"
          onClick={() => confirmCategoryDelete(category)}
        />
      </span>
    ) : undefined;
  const rows = (category: AssistResourceCategory) => {
    const resources = library.rowsOf(category.id);
    if (busy.loadingIds.has(category.id) && resources.length === 0) return <Spin size="small" />;
    if (resources.length === 0 && library.isLoaded(category.id))
      return <div className={styles.hint}>该分类暂无资源</div>;
    return resources.map((resource) => (
      <ResourceRow
        key={resource.id}
        resource={resource}
        selectable={selectable}
        disabled={selectionDisabled || !resource.enabled || !category.enabled}
        onActivate={(chosen) => activate(chosen, category.enabled)}
        onEdit={managing ? (chosen) => setResourceEditor({ mode: 'edit', record: chosen }) : undefined}
        onDelete={managing ? confirmResourceDelete : undefined}
      />
    ));
  };

  const loading = busy.loadingCategories || busy.searching;
  const shownResults = search?.results.length ?? 0;
  return (
    <div className={[styles.quickReplyPanel, compact ? styles.compact : '', className ?? ''].filter(Boolean).join(' ')}>
      {modalHolder}
      <Input.Search
        allowClear
        placeholder="搜索快捷资源"
        value={library.keyword}
        onChange={(event) => library.setKeyword(event.target.value)}
      />
      <div className={styles.scopeBar}>
        <Segmented
          size="small"
          options={SCOPES}
          value={scope}
          onChange={(value) => library.switchScope(value as ResourceScope)}
        />
        {toolbar}
      </div>
      <Spin spinning={loading}>
        {library.categories.length === 0 ? (
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description={search ? '暂无匹配资源' : '暂无快捷资源分类'} />
        ) : (
          <Collapse
            size="small"
            activeKey={library.expandedKeys}
            onChange={(keys) => library.onExpand(Array.isArray(keys) ? keys : [keys])}
            items={library.categories.map((category) => ({
              key: category.id,
              label: header(category),
              extra: categoryActions(category),
              children: rows(category),
            }))}
          />
        )}
      </Spin>
      {search && search.total > shownResults && (
        <div className={styles.hint}>
          共 {search.total} 条，仅展示前 {shownResults} 条
        </div>
      )}
      {scope === 'team' && <div className={styles.hint}>团队资源由 SaaS 管理后台统一维护</div>}
      <CategoryEditor
        state={categoryEditor}
        categories={library.scopeCategories}
        onSave={library.saveCategory}
        onClose={() => setCategoryEditor(null)}
      />
      <ResourceEditor
        state={resourceEditor}
        categories={library.scopeCategories}
        onSave={library.saveResource}
        onClose={() => setResourceEditor(null)}
      />
    </div>
  );
}
