import { Empty, Segmented } from 'antd';
import { useMemo, useState } from 'react';
import { useStore, useStoreSelector } from '../../core/stores';
import { OfflineMessageFilterOptions } from '../../core/tables/statusTables';
import { PageBody, PageFrame, PageHeader, SearchInput } from '../../core/widgets';
import { CreateTicketModal, TICKET_PRIORITY_OPTIONS, ticketAssigneeOptions } from '../../core/widgets/createTicket';
import { MessageCard } from './components/MessageCard';
import { visibleItems, type OfflineMessageFilter } from './model/offlineMessageRules';
import { useMessagesData } from './useMessagesData';
import styles from './Messages.module.css';

/** The offline messages of the agent and of nobody: process them or turn them into tickets. */
export default function Messages() {
  const { agent } = useStore('session');
  const agents = useStoreSelector('presence', (presence) => presence.agents);
  const { agentId, items, process, canCreateTicket, ticket } = useMessagesData();
  const [filter, setFilter] = useState<OfflineMessageFilter>('all');
  const [search, setSearch] = useState('');
  const shown = visibleItems(items, agentId, filter, search);
  const { form } = ticket;
  const assigneeOptions = useMemo(() => ticketAssigneeOptions(agent, agents), [agent, agents]);

  return (
    <PageFrame>
      <PageHeader
        title="离线留言"
        subtitle="客户在非工作时间留下的咨询，请及时处理或转为工单"
        extra={
          <>
            <SearchInput
              placeholder="搜索留言 / 联系方式"
              width={240}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <Segmented
              className="agent-filter-segmented"
              options={[...OfflineMessageFilterOptions]}
              value={filter}
              onChange={(value) => setFilter(value as OfflineMessageFilter)}
            />
          </>
        }
      />
      <PageBody>
        {shown.length === 0 ? (
          <Empty className={styles.messagesEmpty} description="暂无留言" />
        ) : (
          <ul className={styles.list} aria-label="离线留言">
            {shown.map((item) => (
              <MessageCard
                key={item.id}
                item={item}
                canCreateTicket={canCreateTicket}
                // The processing shows its own outcome.
                onProcess={(target) => void process(target)}
                onCreateTicket={ticket.open}
              />
            ))}
          </ul>
        )}
      </PageBody>
      <CreateTicketModal
        open={Boolean(ticket.source)}
        title={ticket.source ? `创建工单 · ${ticket.source.visitor}` : '创建工单'}
        disabled={!canCreateTicket}
        ticketTitle={form.title}
        content={form.content}
        priority={form.priority}
        priorityOptions={TICKET_PRIORITY_OPTIONS}
        assigneeId={form.assigneeId || undefined}
        assigneeOptions={assigneeOptions}
        titlePlaceholder="工单标题"
        contentPlaceholder="填写工单内容，支持加粗、列表和链接"
        onTitleChange={(title) => ticket.change({ title })}
        onContentChange={(content) => ticket.change({ content })}
        onPriorityChange={(priority) => ticket.change({ priority })}
        onAssigneeChange={(assigneeId) => ticket.change({ assigneeId: assigneeId ?? '' })}
        // The submit shows its own outcome.
        onOk={() => void ticket.submit()}
        onCancel={ticket.close}
      />
    </PageFrame>
  );
}
