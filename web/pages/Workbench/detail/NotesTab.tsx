import { PlusOutlined } from '@ant-design/icons';
import { Button, Empty, Popconfirm, Space, Timeline } from 'antd';
import { formatDateTime } from '../../../core/text/time';
import type { ConversationNote } from '../model/conversationTypes';
import { isEditableNote } from '../profile/noteLists';
import styles from './DetailPanel.module.css';

interface NotesTabProps {
  notes: readonly ConversationNote[];
  currentAgentId: string;
  agentNameById(id: string): string | undefined;
  onEditNote?(note: ConversationNote): void;
  onDeleteNote?(note: ConversationNote): void;
  onAddNote?(): void;
}

/** The 备注 tab: the notes oldest first; the agent's own notes can be edited and deleted. */
export function NotesTab(props: NotesTabProps) {
  return (
    <div className={styles.tabBody}>
      {props.onAddNote && (
        <Button type="link" size="small" icon={<PlusOutlined />} onClick={props.onAddNote}>
          添加会话备注
        </Button>
      )}
      {props.notes.length ? (
        <NoteTimeline {...props} />
      ) : (
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无备注，可记录关键沟通信息" />
      )}
    </div>
  );
}

function NoteTimeline({ notes, currentAgentId, agentNameById, onEditNote, onDeleteNote }: NotesTabProps) {
  return (
    <Timeline
      items={notes.map((note) => {
        const author = note.agentName || (note.agentId && agentNameById(note.agentId)) || '客服';
        const edited = note.updatedAt && note.updatedAt !== note.createdAt ? formatDateTime(note.updatedAt) : undefined;
        const own = isEditableNote(note) && Boolean(currentAgentId) && note.agentId === currentAgentId;
        return {
          key: note.id || `${note.createdAt}:${note.content}`,
          children: (
            <div className={styles.conversationNote}>
              <div className={styles.noteHead}>
                <strong>{author}</strong>
                <span>{formatDateTime(note.createdAt, '时间未知')}</span>
              </div>
              <div className={styles.noteText}>{note.content}</div>
              {edited && <div className={styles.noteEdited}>编辑于 {edited}</div>}
              {own && (
                <Space size={4}>
                  <Button type="link" size="small" onClick={() => onEditNote?.(note)}>
                    编辑
                  </Button>
                  <Popconfirm
                    title="删除备注"
                    description="删除后不可恢复"
                    okText="删除"
                    cancelText="取消"
                    okButtonProps={{ danger: true }}
                    onConfirm={() => onDeleteNote?.(note)}
                  >
                    <Button type="link" size="small" danger>
                      删除
                    </Button>
                  </Popconfirm>
                </Space>
              )}
            </div>
          ),
        };
      })}
    />
  );
}
