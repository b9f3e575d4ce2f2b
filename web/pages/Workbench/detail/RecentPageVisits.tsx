import { DownOutlined } from '@ant-design/icons';
import { Button, Timeline } from 'antd';
import { memo, useId, useMemo, useState, type KeyboardEvent } from 'react';
import { formatMonthDayTime } from '../../../core/text/time';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { displayAddress } from './displayAddress';
import { pageSignature } from './pageVisits';
import { usePageVisits, type PageVisitsApi } from './usePageVisits';
import styles from './RecentPageVisits.module.css';
import { trimmedString } from '../../../core/records/readers';

interface RecentPageVisitsProps {
  api: PageVisitsApi;
  visitorId: string;
  lastSeen: string;
  currentPage?: string;
  pageTitle?: string;
  recentEvents?: readonly VisitorTimelineEvent[];
}

function VisitItem({ visit }: { visit: VisitorTimelineEvent }) {
  const title = trimmedString(visit.pageTitle) || '未获取页面标题';
  const address = trimmedString(visit.pageUrl);
  return (
    <div className={styles.visit}>
      <span className={styles.visitTime}>{formatMonthDayTime(trimmedString(visit.createdAt))}</span>
      <span className={styles.visitTitle} title={title}>
        {title}
      </span>
      <span className={styles.visitAddress} title={address}>
        {displayAddress(address)}
      </span>
    </div>
  );
}

/** The 最近活跃 row: its time as a fold that opens onto the visitor's last ten page visits. */
export const RecentPageVisits = memo(function RecentPageVisits(props: RecentPageVisitsProps) {
  const [open, setOpen] = useState(false);
  const listId = useId();
  const signature = useMemo(
    () => pageSignature(props.currentPage, props.pageTitle, props.recentEvents),
    [props.currentPage, props.pageTitle, props.recentEvents],
  );
  const visits = usePageVisits(props.api, props.visitorId, signature);
  const toggle = () => setOpen((shown) => !shown);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== ' ' && event.key !== 'Enter') return;
    event.preventDefault();
    if (!event.repeat) toggle();
  };

  const problem = visits.failure || (visits.outdated ? '请更新服务端后查看页面轨迹' : '');
  let body;
  if (problem) {
    body = (
      <div className={styles.note}>
        {problem}
        <Button type="link" size="small" onClick={visits.retry}>
          重试
        </Button>
      </div>
    );
  } else if (visits.items.length) {
    // Drawn while the fold is open only: the panel opens closed at every switch of conversation.
    body = open && (
      <Timeline
        aria-label="最近10条页面访问轨迹"
        className={styles.timeline}
        items={visits.items.map((visit, index) => ({
          key: trimmedString(visit.id) || index,
          children: <VisitItem visit={visit} />,
        }))}
      />
    );
  } else if (visits.loading) {
    body = (
      <div role="status" className={styles.note}>
        正在加载访问轨迹…
      </div>
    );
  } else {
    body = <div className={styles.note}>暂无页面访问记录</div>;
  }

  return (
    <div className={styles.pageVisits}>
      <div
        role="button"
        tabIndex={0}
        className={styles.header}
        aria-expanded={open}
        aria-controls={listId}
        data-copyable-control="true"
        onClick={toggle}
        onKeyDown={onKeyDown}
      >
        <span className={styles.lastSeen}>{props.lastSeen}</span>
        <DownOutlined
          className={styles.arrow}
          style={{ transform: open ? 'rotate(180deg)' : undefined }}
          aria-label={open ? '收起页面访问轨迹' : '展开页面访问轨迹'}
        />
      </div>
      <div id={listId} hidden={!open} className={styles.recentPageVisitBody}>
        {body}
      </div>
    </div>
  );
});
