import { Badge, Card, Progress } from 'antd';
import type { AgentPresence } from '../../../core/presence';
import { toFiniteNumber, stringOf } from '../../../core/records/readers';
import { agentStatusDisplay } from '../../../core/tables/agentStatusDisplay';
import { StatusTag, UserAvatar } from '../../../core/widgets';
import { colleagueLoad } from '../model/colleagues';
import styles from './ColleagueCard.module.css';

/** One colleague: status, team and current load. */
export function ColleagueCard({ agent }: { agent: AgentPresence }) {
  const status = agentStatusDisplay(agent.status);
  const load = colleagueLoad(agent);
  const name = stringOf(agent.name);
  return (
    <Card hoverable className={styles.colleagueCard} data-agent-id={String(agent.id ?? '')}>
      <div className={styles.colleagueRow}>
        <Badge dot status={status.dot} offset={[-4, 44]}>
          <UserAvatar name={name} src={stringOf(agent.avatarUrl) || stringOf(agent.avatar) || undefined} size={48} />
        </Badge>
        <div className={styles.colleagueMain}>
          <div className={styles.colleagueNameRow}>
            <span className={`${styles.colleagueName} copyableText`}>{name}</span>
            <StatusTag value="shown" meta={{ shown: status }} />
          </div>
          <div className={`${styles.colleagueTeam} copyableText`}>{stringOf(agent.team)}</div>
          <div className={styles.colleagueCounts}>
            <span>
              当前接待{' '}
              <b className="copyableText">
                {load.active}/{load.capacity}
              </b>
            </span>
            <span>
              今日 <b className="copyableText">{toFiniteNumber(agent.todayCount)}</b>
            </span>
          </div>
          <Progress
            className={styles.colleagueLoad}
            percent={load.load}
            showInfo={false}
            size="small"
            status={load.full ? 'exception' : 'normal'}
          />
          {load.available ? <div className={styles.colleagueNote}>可接待新会话</div> : null}
        </div>
      </div>
    </Card>
  );
}
