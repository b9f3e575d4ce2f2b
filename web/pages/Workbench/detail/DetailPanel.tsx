import { Empty, Tabs } from 'antd';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { visitorPresenceDisplay } from '../model/visitorPresence';
import { mergeNoteLists } from '../profile/noteLists';
import { refreshProfilePresence } from '../profile/profilePresence';
import type { DodavaviProfile } from '../profile/profileTypes';
import { QuickReplyPanel } from '../quickReply';
import { NotesTab } from './NotesTab';
import { ProfileHeader } from './ProfileHeader';
import { profileRows } from './profileRows';
import { TicketsTab, type TicketCreateEntry } from './TicketsTab';
import type { TicketsApi } from './useVisitorTickets';
import { useState } from 'react';
import styles from './DetailPanel.module.css';

export interface DetailPanelProps {
  dodavavi?: DodavaviProfile;
  conversation?: ConversationItem;
  recent?: boolean;
  vip: boolean;
  presenceNow: number;
  ticketsApi: TicketsApi;
  /** Grows with every ticket made here: the tickets tab loads again. */
  ticketsRevision?: number;
  /** Offered to agents who may create tickets; enabled while the conversation can be acted on. */
  onCreateTicket?: TicketCreateEntry;
  /** Offered while the agent may write remarks on the conversation. */
  onAddNote?(): void;
  /** The agent cannot reply: quick replies can be read but not chosen. */
  replyDisabled?: boolean;
  /** A chosen quick reply's HTML, for the composer. */
  onQuickReplySend?(contentHtml: string): void;
  currentAgentId: string;
  agentNameById(id: string): string | undefined;
  onAction?(kind: 'email' | 'phone'): void;
  onViewTrail?(): void;
  onNameChange?(name: string): Promise<boolean>;
  onEditNote?(note: ConversationNote): void;
  onDeleteNote?(note: ConversationNote): void;
}

const LABEL_STYLE = { color: '#98a2b3', width: 78 } as const;

/** The notes of the tab: profile and conversation joined, the customer's old remark when there are none. */
export function panelNotes(profile: DodavaviProfile, conversation: ConversationItem | undefined): ConversationNote[] {
  const notes = mergeNoteLists(profile.noteTimeline, conversation?.noteTimeline);
  if (notes.length || !profile.notes) return notes;
  return [{ id: 'legacy-note-customer', content: profile.notes }];
}

/** The right-hand panel: the customer's profile, quick tools, tickets and notes. */
export function DetailPanel(props: DetailPanelProps) {
  const { dodavavi, conversation, recent = false, presenceNow } = props;
  const [tab, setTab] = useState('info');
  if (!dodavavi) {
    return <Empty className={styles.empty} image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无客户资料" />;
  }
  const profile = refreshProfilePresence(dodavavi, conversation);
  const presence = visitorPresenceDisplay(
    { visitorStatus: profile.status, visitorLastSeenAt: profile.lastSeenAt, ...profile },
    presenceNow,
  );
  const muted = (conversation?.status === 'closed' && !recent) || presence.state !== 'online';
  const rows = profileRows(profile, conversation, presence.label, profile.lastSeen);
  const info = (
    <div className={styles.tabBody}>
      <ProfileHeader
        profile={profile}
        vip={props.vip}
        muted={muted}
        presence={presence}
        onNameChange={props.onNameChange}
        onViewTrail={props.onViewTrail}
        onAction={props.onAction}
      />
      <dl className={styles.rows}>
        {rows.map((row) => (
          <div key={row.label} className={styles.row}>
            <dt style={LABEL_STYLE}>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
  return (
    <Tabs
      size="small"
      activeKey={tab}
      onChange={setTab}
      className={styles.panel}
      items={[
        { key: 'info', label: '用户信息', children: info },
        {
          key: 'assist',
          label: '快捷工具',
          children: (
            <div className={styles.tabBody}>
              <QuickReplyPanel
                compact
                selectionDisabled={props.replyDisabled ?? false}
                onReplySelect={(html) => props.onQuickReplySend?.(html)}
              />
            </div>
          ),
        },
        {
          key: 'tickets',
          label: '工单',
          children: (
            <TicketsTab
              api={props.ticketsApi}
              visitorKey={profile.visitorId || profile.id || ''}
              active={tab === 'tickets'}
              revision={props.ticketsRevision ?? 0}
              create={props.onCreateTicket}
            />
          ),
        },
        {
          key: 'notes',
          label: '备注',
          children: (
            <NotesTab
              notes={panelNotes(profile, conversation)}
              currentAgentId={props.currentAgentId}
              agentNameById={props.agentNameById}
              onEditNote={props.onEditNote}
              onDeleteNote={props.onDeleteNote}
              onAddNote={props.onAddNote}
            />
          ),
        },
      ]}
    />
  );
}
