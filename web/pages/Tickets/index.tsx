import { Segmented } from 'antd';
import { useState } from 'react';
import { TicketStatusFilterOptions } from '../../core/tables/statusTables';
import { PageBody, PageFrame, PageHeader, SearchInput } from '../../core/widgets';
import { AssignTicketModal } from './components/AssignTicketModal';
import { TicketDetailDrawer } from './components/TicketDetailDrawer';
import { TicketTable } from './components/TicketTable';
import { ownerLabel, visibleTickets, type TicketStatusFilter } from './model/ticketRules';
import { useTicketsData } from './data/useTicketsData';

/** The agent's tickets and the unowned ones: details, assignment, closing and reopening. */
export default function Tickets() {
  const data = useTicketsData();
  const { agents, drawer, assign } = data;
  const [statusFilter, setStatusFilter] = useState<TicketStatusFilter>('all');
  const [searchText, setSearchText] = useState('');
  const shown = visibleTickets(data.tickets, data.agentId, statusFilter, searchText, agents);

  return (
    <PageFrame>
      <PageHeader
        title="工单"
        subtitle="跟进离线留言和会话转出的待办事项"
        extra={
          <>
            <SearchInput
              placeholder="搜索工单 / 来源 / 负责人"
              width={240}
              value={searchText}
              onChange={(event) => setSearchText(event.target.value)}
            />
            <Segmented
              className="agent-filter-segmented"
              options={[...TicketStatusFilterOptions]}
              value={statusFilter}
              onChange={(value) => setStatusFilter(value as TicketStatusFilter)}
            />
          </>
        }
      />
      <PageBody>
        <TicketTable
          tickets={shown}
          loading={data.loading}
          ownerLabel={(ticket) => ownerLabel(ticket, agents)}
          canAssign={data.can.assign}
          assigneeAvailable={data.assigneeAvailable}
          canChangeStatus={data.can.status}
          // The detail and the status change show their own outcomes.
          onDetail={(ticket) => void drawer.open(ticket)}
          onAssign={assign.open}
          onChangeStatus={(ticket) => void data.changeStatus(ticket)}
        />
      </PageBody>
      <AssignTicketModal
        target={assign.target}
        choice={assign.choice}
        agentId={data.agentId}
        candidates={assign.candidates}
        onChoose={assign.choose}
        // The assignment shows its own outcome.
        onConfirm={() => void assign.confirm()}
        onCancel={assign.cancel}
      />
      <TicketDetailDrawer
        detail={drawer.detail}
        ownerLabel={drawer.detail ? ownerLabel(drawer.detail, agents) : ''}
        detailLoading={drawer.detailLoading}
        threadLoading={drawer.threadLoading}
        threadRows={drawer.threadRows}
        followUpText={drawer.followUpText}
        canComment={data.can.comment}
        onFollowUpChange={drawer.setFollowUpText}
        // The follow-up shows its own outcome.
        onAddFollowUp={() => void drawer.addFollowUp()}
        onClose={drawer.close}
      />
    </PageFrame>
  );
}
