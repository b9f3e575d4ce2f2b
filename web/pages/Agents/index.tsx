import { Empty, Segmented } from 'antd';
import { useState } from 'react';
import { useStore, useStoreSelector } from '../../core/stores';
import { AgentStatusFilterOptions } from '../../core/tables/statusTables';
import { PageBody, PageFrame, PageHeader, SearchInput } from '../../core/widgets';
import { ColleagueCard } from './components/ColleagueCard';
import { visibleColleagues } from './model/colleagues';
import styles from './Agents.module.css';

/** "/agents": the signed-in agent's colleagues with their status and load, from the presence store. */
export default function Agents() {
  const agents = useStoreSelector('presence', (presence) => presence.agents);
  const { agent: self } = useStore('session');
  const [searchText, setSearchText] = useState('');
  const [statusFilter, setStatusFilter] = useState('all');
  const colleagues = visibleColleagues(agents, self ? String(self.id ?? '') : '', statusFilter, searchText);
  return (
    <PageFrame>
      <PageHeader
        stacksWhenNarrow
        title="同事 / 客服"
        subtitle="查看在线状态、分组和当前接待负载"
        extra={
          <div className={styles.agentsControls}>
            <SearchInput
              placeholder="搜索客服昵称"
              width={220}
              value={searchText}
              onChange={(event) => setSearchText(event.target.value)}
            />
            <Segmented
              className="agent-filter-segmented"
              options={[...AgentStatusFilterOptions]}
              value={statusFilter}
              onChange={(value) => setStatusFilter(String(value))}
            />
          </div>
        }
      />
      <PageBody>
        {colleagues.length === 0 ? (
          <Empty className={styles.agentsEmpty} description="暂无匹配客服" />
        ) : (
          <div className={styles.agentsGrid}>
            {colleagues.map((agent, index) => (
              <ColleagueCard key={String(agent.id ?? index)} agent={agent} />
            ))}
          </div>
        )}
      </PageBody>
    </PageFrame>
  );
}
