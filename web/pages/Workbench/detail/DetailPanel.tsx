import { Empty, Tabs } from 'antd';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { mergeNoteLists } from '../profile/noteLists';
import { refreshProfilePresence } from '../profile/profilePresence';
import type { DodavaviProfile } from '../profile/profileTypes';
import type { PresenceClock } from '../store/storeTypes';
import { QuickReplyPanel } from '../../../core/quickReply';
import { saveSpreadsheet } from '../../../desktop';
import { NotesTab } from './NotesTab';
import { ProfileInfo } from './ProfileInfo';
import { TicketsTab, type TicketCreateEntry } from './TicketsTab';
import type { PageVisitsApi } from './usePageVisits';
import type { TicketsApi } from './useVisitorTickets';
import { memo, useState } from 'react';
import styles from './DetailPanel.module.css';

export interface DetailPanelProps {
  dodavavi?: DodavaviProfile;
  conversation?: ConversationItem;
  recent?: boolean;
  vip: boolean;
  /** What the visitor's presence line reads. */
  presenceClock: PresenceClock;
  ticketsApi: TicketsApi;
  pageVisitsApi?: PageVisitsApi;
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

/** The notes of the tab: profile and conversation joined, the customer's old remark when there are none. */
export function panelNotes(profile: DodavaviProfile, conversation: ConversationItem | undefined): ConversationNote[] {
  const notes = mergeNoteLists(profile.noteTimeline, conversation?.noteTimeline);
  if (notes.length || !profile.notes) return notes;
  return [{ id: 'legacy-note-customer', content: profile.notes }];
}

/** The right-hand panel: the customer's profile, quick tools, tickets and notes. */
export const DetailPanel = memo(function DetailPanel(props: DetailPanelProps) {
  const { dodavavi, conversation, recent = false } = props;
  const [tab, setTab] = useState('info');
  if (!dodavavi) {
    return <Empty className={styles.detailEmpty} image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无客户资料" />;
  }
  const profile = refreshProfilePresence(dodavavi, conversation);
  const info = (
    <ProfileInfo
      profile={profile}
      conversation={conversation}
      ended={conversation?.status === 'closed' && !recent}
      vip={props.vip}
      presenceClock={props.presenceClock}
      pageVisitsApi={props.pageVisitsApi}
      agentId={props.currentAgentId}
      onNameChange={props.onNameChange}
      onViewTrail={props.onViewTrail}
      onAction={props.onAction}
    />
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
                saveSpreadsheet={saveSpreadsheet}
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
});
