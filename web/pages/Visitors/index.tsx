import { ReloadOutlined, UsergroupAddOutlined } from '@ant-design/icons';
import { Button, Select } from 'antd';
import { useCallback, useMemo, useRef, useState } from 'react';
import { ChannelFilterOptions } from '../../core/tables/channels';
import { VisitorStateFilterOptions } from '../../core/tables/statusTables';
import { PageBody, PageFrame, PageHeader, SearchInput } from '../../core/widgets';
import { VisitorDrawer } from './components/VisitorDrawer';
import { VisitorsTable } from './components/VisitorsTable';
import { isActionable } from './model/visitorActions';
import { filterRows, NO_FILTERS, type VisitorFilters } from './model/visitorList';
import { useVisitorActions } from './useVisitorActions';
import { useVisitorDetail } from './useVisitorDetail';
import { useVisitorsData, type CacheListener } from './useVisitorsData';
import styles from './Visitors.module.css';

/** The merchant's visitors on line now, kept live; invitations, conversation starts and details. */
export default function Visitors() {
  const detailSync = useRef<CacheListener>();
  const data = useVisitorsData((cache, changed) => detailSync.current?.(cache, changed));
  const detail = useVisitorDetail(data);
  detailSync.current = detail.syncFromCache;
  const actions = useVisitorActions(data);
  const [filters, setFilters] = useState<VisitorFilters>(NO_FILTERS);
  const filter = useCallback(
    (changes: Partial<VisitorFilters>) => setFilters((current) => ({ ...current, ...changes })),
    [],
  );
  const rows = useMemo(() => filterRows(data.onlineRows, filters), [data.onlineRows, filters]);
  const shown = detail.visitor;
  const noneSelected = actions.selected.length === 0;

  // Made again only when what they show changes: a silent refresh does not draw the selects.
  const tools = useMemo(
    () => (
      <div className={styles.visitorsTools}>
        <SearchInput
          placeholder="搜索访客 / 页面 / 标签"
          width={240}
          value={filters.search}
          onChange={(event) => filter({ search: event.target.value })}
        />
        <Select
          className={styles.visitorsFilter}
          options={[...ChannelFilterOptions]}
          value={filters.channel}
          onChange={(channel: string) => filter({ channel })}
          popupMatchSelectWidth={false}
        />
        <Select
          className={styles.visitorsFilter}
          options={[...VisitorStateFilterOptions]}
          value={filters.status}
          onChange={(status: string) => filter({ status })}
        />
        <Button icon={<ReloadOutlined />} loading={data.loading} onClick={data.refresh}>
          刷新
        </Button>
        <Button type="primary" icon={<UsergroupAddOutlined />} disabled={noneSelected} onClick={actions.batchInvite}>
          批量邀请
        </Button>
      </div>
    ),
    [filters, filter, data.loading, data.refresh, noneSelected, actions.batchInvite],
  );

  return (
    <div className={styles.visitorsPage}>
      <PageFrame>
        <PageHeader title="在线访客" subtitle="实时监控当前访问中的客户，可主动发起邀请" extra={tools} />
        <PageBody className={styles.visitorsBody}>
          <VisitorsTable
            rows={rows}
            loading={data.loading}
            selected={actions.selected}
            onSelect={actions.setSelected}
            onInvite={actions.invite}
            onStart={actions.startConversation}
            onDetail={detail.openVisitor}
          />
        </PageBody>
        <VisitorDrawer
          detail={detail}
          tick={data.tick}
          actionable={shown !== undefined && isActionable(data.state.list, shown, data.tick)}
          onInvite={actions.invite}
          onStart={actions.startConversation}
        />
      </PageFrame>
    </div>
  );
}
