import { ClockCircleOutlined, FieldTimeOutlined, MessageOutlined, StarOutlined } from '@ant-design/icons';
import { Progress, Statistic } from 'antd';
import { MetricCard, MetricGrid, MetricHint } from '../../../core/widgets/MetricCard';
import type { ReportFigures } from '../model/reportFigures';

const bar = (percent: number, strokeColor?: string) => (
  <Progress percent={percent} showInfo={false} size="small" strokeColor={strokeColor} />
);

/** The four figure cards: conversations, response time, conversation length, satisfaction. */
export function ReportMetrics({ figures, loading }: { figures: ReportFigures; loading: boolean }) {
  return (
    <MetricGrid>
      <MetricCard
        icon={<MessageOutlined />}
        label="接待总数"
        loading={loading}
        statistic={<Statistic value={figures.total} suffix="次" />}
      >
        {bar(figures.totalBar)}
        <MetricHint>
          活跃 {figures.active} · 已结束 {figures.closed}
        </MetricHint>
      </MetricCard>
      <MetricCard
        icon={<ClockCircleOutlined />}
        tone="accent"
        label="平均响应时长"
        loading={loading}
        statistic={<Statistic value={figures.responseSeconds} precision={2} suffix="s" />}
      >
        {bar(figures.responseBar, 'var(--agent-accent)')}
        <MetricHint>来自会话响应统计</MetricHint>
      </MetricCard>
      <MetricCard
        icon={<FieldTimeOutlined />}
        label="平均会话时长"
        loading={loading}
        statistic={<Statistic value={figures.conversationMinutes} precision={2} suffix="min" />}
      >
        {bar(figures.conversationBar, 'var(--agent-primary)')}
        <MetricHint>越短代表问题更快闭环</MetricHint>
      </MetricCard>
      <MetricCard
        icon={<StarOutlined />}
        tone="accent"
        label="满意度"
        loading={loading}
        statistic={<Statistic value={figures.satisfaction} suffix="%" valueStyle={{ color: 'var(--agent-accent)' }} />}
      >
        {bar(figures.satisfaction, 'var(--agent-accent)')}
        <MetricHint>评价样本 {figures.ratingSample} 条</MetricHint>
      </MetricCard>
    </MetricGrid>
  );
}
