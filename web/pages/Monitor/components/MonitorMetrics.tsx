import { ClockCircleOutlined, MessageOutlined, TeamOutlined, UserOutlined } from '@ant-design/icons';
import { Statistic } from 'antd';
import type { WorkbenchStats } from '../../../core/presence';
import { toFiniteNumber } from '../../../core/records/readers';
import { MetricCard, MetricGrid, MetricHint } from '../../../core/widgets/MetricCard';
import { averagePerAgent, offlineAgents } from '../model/monitorFigures';

const tinted = (color: string) => ({ color: `var(${color})` });

/** Visitors, conversations, queue and agents online. */
export function MonitorMetrics({ stats }: { stats: WorkbenchStats }) {
  return (
    <MetricGrid>
      <MetricCard
        icon={<UserOutlined />}
        label="在线访客"
        statistic={<Statistic value={toFiniteNumber(stats.visitors)} valueStyle={tinted('--agent-primary')} />}
      >
        <MetricHint>来自实时在线统计</MetricHint>
      </MetricCard>
      <MetricCard
        icon={<MessageOutlined />}
        tone="accent"
        label="进行中会话"
        statistic={<Statistic value={toFiniteNumber(stats.activeConv)} valueStyle={tinted('--agent-accent')} />}
      >
        <MetricHint>客服平均接待 {averagePerAgent(stats)} 个</MetricHint>
      </MetricCard>
      <MetricCard
        icon={<ClockCircleOutlined />}
        tone="warning"
        label="排队中"
        statistic={<Statistic value={toFiniteNumber(stats.queue)} valueStyle={tinted('--agent-warning')} />}
      >
        <MetricHint>当前待分配会话</MetricHint>
      </MetricCard>
      <MetricCard
        icon={<TeamOutlined />}
        label="在线客服"
        statistic={
          <Statistic value={toFiniteNumber(stats.onlineAgents)} suffix={`/ ${toFiniteNumber(stats.totalAgents)}`} />
        }
      >
        <MetricHint>{offlineAgents(stats)} 人离线</MetricHint>
      </MetricCard>
    </MetricGrid>
  );
}
