import { Card, Progress, Tag } from 'antd';
import type { AgentPresence } from '../../../core/presence';
import { toFiniteNumber, stringOf } from '../../../core/records/readers';
import { agentStatusDisplay } from '../../../core/tables/agentStatusDisplay';
import { UserAvatar } from '../../../core/widgets';
import { agentLoad, loadState } from '../model/monitorFigures';
import styles from './AgentLoadList.module.css';

const avatarOf = (agent: AgentPresence) => stringOf(agent.avatarUrl) || stringOf(agent.avatar) || undefined;

function AgentLoadEntry({ agent }: { agent: AgentPresence }) {
  const status = agentStatusDisplay(agent.status);
  const load = agentLoad(agent);
  const name = stringOf(agent.name);
  return (
    <div className={styles.loadEntry}>
      <div className={styles.loadAgent}>
        <UserAvatar name={name} src={avatarOf(agent)} size={36} />
        <div className={styles.loadTexts}>
          <div className={styles.loadNameRow}>
            <span className={`${styles.loadName} copyableText`}>{name}</span>
            <Tag bordered={false} color={status.color}>
              <span className="copyableText">{status.text}</span>
            </Tag>
          </div>
          <div className={`${styles.loadLine} copyableText`}>
            {stringOf(agent.team)} · 接待 {toFiniteNumber(agent.active)}/{toFiniteNumber(agent.capacity)}
          </div>
        </div>
      </div>
      <div className={styles.loadMeter}>
        <Progress percent={load} showInfo={false} size="small" status={loadState(load)} />
        <span className={`${styles.loadPercent} copyableText`}>{load}%</span>
      </div>
    </div>
  );
}

/** Every agent of the merchant with its load, in the store's order. */
export function AgentLoadList({ agents }: { agents: readonly AgentPresence[] }) {
  return (
    <Card title="客服负载" extra={`${agents.length} 人`} className={styles.loadCard}>
      {agents.length === 0 ? (
        <div className={styles.loadEmpty}>连接中...</div>
      ) : (
        <div className={styles.loadList}>
          {agents.map((agent, index) => (
            <AgentLoadEntry key={String(agent.id ?? index)} agent={agent} />
          ))}
        </div>
      )}
    </Card>
  );
}
