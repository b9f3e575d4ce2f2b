import { DeleteOutlined, EditOutlined } from '@ant-design/icons';
import { Button, Collapse, Spin, Tag } from 'antd';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import { isFixedCategory } from './library';
import { ResourceRow } from './ResourceRow';
import type { QuickReplyLibrary } from './useQuickReplyLibrary';
import styles from './QuickReplyPanel.module.css';

export interface CategoryGroupsProps {
  library: QuickReplyLibrary;
  /** Personal resources: categories and resources can be edited and deleted. */
  managing: boolean;
  selectable: boolean;
  selectionDisabled: boolean;
  onActivate: (resource: AssistResource, categoryEnabled: boolean) => void;
  onEditCategory: (category: AssistResourceCategory) => void;
  onDeleteCategory: (category: AssistResourceCategory) => void;
  onEditResource: (resource: AssistResource) => void;
  onDeleteResource: (resource: AssistResource) => void;
}

function CategoryHeader({ category }: { category: AssistResourceCategory }) {
  return (
    <div className={styles.categoryHeader}>
      <span className="copyableText">{category.name}</span>
      <span className={styles.categoryMeta}>({category.resourceCount})</span>
      <span className={styles.categoryMeta}>排序 {category.sortOrder}</span>
      {!category.enabled && <Tag>已停用</Tag>}
    </div>
  );
}

/** The scope's categories as folding groups, each listing its resources once opened. */
export function CategoryGroups(props: CategoryGroupsProps) {
  const { library, managing, selectable, selectionDisabled, onActivate } = props;
  const categoryActions = (category: AssistResourceCategory) =>
    managing && !isFixedCategory(category) ? (
      <span className={styles.rowActions} onClick={(event) => event.stopPropagation()}>
        <Button
          size="small"
          type="text"
          icon={<EditOutlined />}
          title="编辑分类"
          onClick={() => props.onEditCategory(category)}
        />
        <Button
          size="small"
          type="text"
          danger
          icon={<DeleteOutlined />}
          title="删除分类"
          onClick={() => props.onDeleteCategory(category)}
        />
      </span>
    ) : undefined;
  const rows = (category: AssistResourceCategory) => {
    const resources = library.rowsOf(category.id);
    if (library.busy.loadingIds.has(category.id) && resources.length === 0) return <Spin size="small" />;
    if (resources.length === 0 && library.isLoaded(category.id))
      return <div className={styles.quickReplyHint}>该分类暂无资源</div>;
    return resources.map((resource) => (
      <ResourceRow
        key={resource.id}
        resource={resource}
        selectable={selectable}
        disabled={selectionDisabled || !resource.enabled || !category.enabled}
        onActivate={(chosen) => onActivate(chosen, category.enabled)}
        onEdit={managing ? props.onEditResource : undefined}
        onDelete={managing ? props.onDeleteResource : undefined}
      />
    ));
  };
  return (
    <Collapse
      size="small"
      activeKey={library.expandedKeys}
      onChange={(keys) => library.onExpand(Array.isArray(keys) ? keys : [keys])}
      items={library.categories.map((category) => ({
        key: category.id,
        label: <CategoryHeader category={category} />,
        extra: categoryActions(category),
        children: rows(category),
      }))}
    />
  );
}
