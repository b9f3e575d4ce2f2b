import { DeleteOutlined, EditOutlined } from '@ant-design/icons';
import { Button, Popover, Tag } from 'antd';
import type { KeyboardEvent } from 'react';
import type { AssistResource } from '../api/client';
import { isImageOnly } from '../text/richText';
import { RichTextViewer } from '../widgets/richText/RichTextViewer';
import styles from './QuickReplyPanel.module.css';

export interface ResourceRowProps {
  resource: AssistResource;
  selectable: boolean;
  /** The resource, its category or the whole panel is closed to choosing. */
  disabled: boolean;
  onActivate: (resource: AssistResource) => void;
  onEdit?: (resource: AssistResource) => void;
  onDelete?: (resource: AssistResource) => void;
}

const singleImage = (html: string) => isImageOnly(html) && (html.match(/<img\b/gi) ?? []).length === 1;

export function ResourceRow({ resource, selectable, disabled, onActivate, onEdit, onDelete }: ResourceRowProps) {
  const active = selectable && !disabled;
  const onKeyDown = (event: KeyboardEvent) => {
    if (!active || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onActivate(resource);
  };
  const label = resource.enabled ? resource.title : `${resource.title}（已停用）`;
  const preview = (
    <RichTextViewer
      value={resource.contentHtml}
      className={singleImage(resource.contentHtml) ? styles.previewImage : styles.quickReplyPreview}
    />
  );
  return (
    <Popover content={preview} placement="rightTop" mouseEnterDelay={0.2}>
      <div
        className={`${styles.resourceRow} ${active ? styles.selectable : ''}`}
        role={selectable ? 'button' : undefined}
        aria-label={label}
        aria-disabled={active ? undefined : true}
        tabIndex={active ? 0 : -1}
        data-resource-id={resource.id}
        onClick={active ? () => onActivate(resource) : undefined}
        onKeyDown={onKeyDown}
      >
        <span className={`${styles.resourceTitle} copyableText`}>{resource.title}</span>
        {!resource.enabled && <Tag>已停用</Tag>}
        {onEdit && (
          <span className={styles.rowActions} onClick={(event) => event.stopPropagation()}>
            <Button
              size="small"
              type="text"
              icon={<EditOutlined />}
              title="编辑或移动"
              onClick={() => onEdit(resource)}
            />
            <Button
              size="small"
              type="text"
              danger
              icon={<DeleteOutlined />}
              title="删除"
              onClick={() => onDelete?.(resource)}
            />
          </span>
        )}
      </div>
    </Popover>
  );
}
