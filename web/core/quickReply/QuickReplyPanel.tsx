import { Empty, Input, Modal, Segmented, Spin } from 'antd';
import { useState } from 'react';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import { logCoreDiagnostic } from '../desktopPort';
import { isImageOnly } from '../text/richText';
import { CategoryGroups } from './CategoryGroups';
import { CategoryEditor, ResourceEditor, type EditorState } from './editors';
import { LibraryToolbar } from './LibraryToolbar';
import type { ResourceScope } from './library';
import type { SaveSpreadsheet } from './libraryTypes';
import { libraryDialogs } from './libraryDialogs';
import { useQuickReplyLibrary } from './useQuickReplyLibrary';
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
  const dialogs = libraryDialogs(modal);
  const library = useQuickReplyLibrary({ warn: dialogs.warn, saveSpreadsheet });
  const [categoryEditor, setCategoryEditor] = useState<EditorState<AssistResourceCategory>>(null);
  const [resourceEditor, setResourceEditor] = useState<EditorState<AssistResource>>(null);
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
        <LibraryToolbar
          library={library}
          managing={managing}
          compact={compact}
          onCreateCategory={() => setCategoryEditor({ mode: 'create' })}
          onCreateResource={() => setResourceEditor({ mode: 'create' })}
        />
      </div>
      <Spin spinning={loading}>
        {library.categories.length === 0 ? (
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description={search ? '暂无匹配资源' : '暂无快捷资源分类'} />
        ) : (
          <CategoryGroups
            library={library}
            managing={managing}
            selectable={selectable}
            selectionDisabled={selectionDisabled}
            onActivate={activate}
            onEditCategory={(category) => setCategoryEditor({ mode: 'edit', record: category })}
            onDeleteCategory={(category) => dialogs.confirmCategoryDelete(category, library.deleteCategory)}
            onEditResource={(resource) => setResourceEditor({ mode: 'edit', record: resource })}
            onDeleteResource={(resource) => dialogs.confirmResourceDelete(resource, library.deleteResource)}
          />
        )}
      </Spin>
      {search && search.total > shownResults && (
        <div className={styles.quickReplyHint}>
          共 {search.total} 条，仅展示前 {shownResults} 条
        </div>
      )}
      {scope === 'team' && <div className={styles.quickReplyHint}>团队资源由 SaaS 管理后台统一维护</div>}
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
