import { ReloadOutlined } from '@ant-design/icons';
import { Button, DatePicker } from 'antd';
import { useCallback, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { useStore, useStoreSelector } from '../../core/stores';
import { PageBody, PageFrame, PageHeader, SearchInput } from '../../core/widgets';
import { CustomerDetailModal } from './components/CustomerDetailModal';
import { CustomersTable } from './components/CustomersTable';
import { dayRange } from './model/customerPage';
import type { DodavaviRow } from './model/dodavaviRow';
import styles from './Customers.module.css';
import { useCustomerChatHistory } from './useCustomerChatHistory';
import { useCustomerDetail } from './useCustomerDetail';
import { useCustomersData } from './useCustomersData';

function CustomersBody({ agentId }: { agentId: string }) {
  const navigate = useNavigate();
  const agents = useStoreSelector('presence', (presence) => presence.agents);
  const list = useCustomersData();
  const shownRow = useRef<DodavaviRow>();
  const chatHistory = useCustomerChatHistory(useCallback(() => shownRow.current, []));
  const detail = useCustomerDetail({ agents, replaceRow: list.replaceRow, clearChatHistory: chatHistory.clear });
  shownRow.current = detail.state.open ? detail.state.row : undefined;
  const { query, view } = list;

  return (
    <div className={styles.customersPage}>
      <PageFrame>
        <PageHeader
          title="客户"
          subtitle="沉淀真实客户档案、联系方式、标签和历史服务记录"
          extra={
            <div className={styles.customersTools}>
              <SearchInput
                width={320}
                className={styles.customersSearch}
                placeholder="搜索客户 / 平台 / 搜索词 / 联系方式 / 标签"
                value={list.searchText}
                onChange={(event) => list.typeSearch(event.target.value)}
              />
              <DatePicker.RangePicker
                onChange={(values) =>
                  list.changeRange(dayRange(values?.[0]?.toDate() ?? null, values?.[1]?.toDate() ?? null))
                }
              />
              <Button icon={<ReloadOutlined />} loading={view.loading} onClick={list.refresh}>
                刷新
              </Button>
            </div>
          }
        />
        <PageBody className={styles.customersBody}>
          <CustomersTable
            rows={view.rows}
            total={view.total}
            loading={view.loading}
            error={view.error}
            page={query.page}
            pageSize={query.pageSize}
            onPageChange={list.changePage}
            // The detail shows its own result and failure.
            onOpenDetail={(row) => void detail.openDodavaviDetail(row)}
          />
        </PageBody>
        <CustomerDetailModal
          {...detail.state}
          extraItems={detail.shownExtraItems}
          agentId={agentId}
          chatHistoryEntryId={chatHistory.selectedEntryId}
          chatHistoryLoading={chatHistory.loading}
          onClose={detail.close}
          onHistoryPage={(page) => detail.state.row && void detail.loadServiceHistory(detail.state.row, page)}
          onOpenChatHistory={(entry) => detail.state.row && chatHistory.openChatHistory(detail.state.row, entry)}
          onEnterConversation={(entry) => navigate(`/workbench?conversationId=${encodeURIComponent(entry.id)}`)}
        />
        {chatHistory.drawer}
      </PageFrame>
    </div>
  );
}

/** "/customers": the merchant's customers, one server page at a time, with detail and history. */
export default function Dodavavis() {
  const { agent } = useStore('session');
  if (!agent?.id || !agent.merchantId) return null;
  const identity = [agent.merchantId, agent.id, agent.sessionId ?? ''].join(':');
  return <CustomersBody key={identity} agentId={agent.id} />;
}
