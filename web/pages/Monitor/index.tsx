import { ReloadOutlined } from '@ant-design/icons';
import { Button, Tag } from 'antd';
import { useState } from 'react';
import { useStoreSelector } from '../../core/stores';
import { PageBody, PageFrame, PageHeader, useAction } from '../../core/widgets';
import { SummaryStrip } from '../../core/widgets/SummaryStrip';
import { AgentLoadList } from './components/AgentLoadList';
import { MonitorMetrics } from './components/MonitorMetrics';
import { QueueWaits } from './components/QueueWaits';
import { isHighLoad, monitorAlerts } from './model/monitorFigures';
import styles from './Monitor.module.css';

/** "/monitor": the merchant's live figures, all from the presence store. */
export default function Monitor() {
  const stats = useStoreSelector('presence', (presence) => presence.stats);
  const agents = useStoreSelector('presence', (presence) => presence.agents);
  const connected = useStoreSelector('presence', (presence) => presence.connected);
  const refresh = useStoreSelector('presence', (presence) => presence.refresh);
  const { runAction } = useAction();
  const [refreshing, setRefreshing] = useState(false);
  const alerts = monitorAlerts(stats, agents, connected);
  const highLoad = agents.filter(isHighLoad).length;

  // Never rejects: the runner shows a failure, so the button drops it.
  const refreshNow = async () => {
    setRefreshing(true);
    try {
      await runAction(refresh({ force: true }));
    } finally {
      setRefreshing(false);
    }
  };

  return (
    <PageFrame>
      <PageHeader
        stacksWhenNarrow
        title="实时监控"
        subtitle="数据来自 WebSocket 推送和接口快照"
        extra={
          <div className={styles.monitorControls}>
            <Tag color={connected ? 'green' : 'red'}>{connected ? '实时连接' : '连接中...'}</Tag>
            {/* The refresh shows its own failure. */}
            <Button icon={<ReloadOutlined />} loading={refreshing} onClick={() => void refreshNow()}>
              刷新
            </Button>
          </div>
        }
      />
      <PageBody className={styles.monitorBody}>
        <SummaryStrip
          title="现场运行状态"
          description={
            connected ? '实时通道正常，页面会继续接收推送更新。' : '实时通道正在重连，当前展示最近一次接口快照。'
          }
          pill={`高负载坐席 ${highLoad} · 告警 ${alerts.length}`}
        />
        <MonitorMetrics stats={stats} />
        <div className={styles.monitorSplit}>
          <AgentLoadList agents={agents} />
          <QueueWaits stats={stats} alerts={alerts} />
        </div>
      </PageBody>
    </PageFrame>
  );
}
