import { MessageOutlined, SaveOutlined, UserAddOutlined } from '@ant-design/icons';
import { Button, Divider, Drawer, Input, Space, Tag, Timeline } from 'antd';
import { isolatedName } from '../../../core/text/bidi';
import { formatDateTime } from '../../../core/text/time';
import { ChannelTag, DetailList, type DetailListItem } from '../../../core/widgets';
import { OnlineDuration } from '../clock/OnlineDuration';
import { TRAIL_LIMIT, trailFallback } from '../model/visitorActions';
import { rowAt, type VisitorRow } from '../model/visitorRow';
import { trailEventDetail, trailEventView, type VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { effectiveVisitorChannel } from '../../../core/visitors/visitorPresentation';
import type { VisitorDetail } from '../useVisitorDetail';
import styles from './VisitorDrawer.module.css';

export interface VisitorDrawerProps {
  detail: VisitorDetail;
  /** Whether the visitor may be invited or called now (by the tick). */
  actionable: boolean;
  tick: number;
  onInvite: (row: VisitorRow) => void;
  onStart: (row: VisitorRow) => void;
}

const eventTime = ({ createdAt }: VisitorTimelineEvent) =>
  typeof createdAt === 'string' || typeof createdAt === 'number' ? createdAt : undefined;

function visitorItems(row: VisitorRow, open: boolean): DetailListItem[] {
  return [
    { label: '访客', value: row.name },
    { label: '渠道', value: <ChannelTag channel={effectiveVisitorChannel(row) ?? row.channel} /> },
    { label: '设备', value: row.device },
    { label: '当前页面', value: row.page },
    // A closed drawer keeps its content: only the open one follows the clock.
    { label: '在线时长', value: open ? <OnlineDuration row={row} /> : row.duration },
    { label: '最近行为', value: row.lastAction },
    {
      label: '标签',
      value: row.tags.length ? (
        <span>
          {row.tags.map((tag) => (
            <Tag key={tag} bordered={false} color="blue">
              <span className="copyableText">{tag}</span>
            </Tag>
          ))}
        </span>
      ) : (
        '暂无标签'
      ),
    },
  ];
}

export function VisitorDrawer({ detail, actionable, tick, onInvite, onStart }: VisitorDrawerProps) {
  const { visitor, open, items, trail, remark, setRemark, close, saveRemark } = detail;
  const title = visitor ? `访客详情 · ${isolatedName(visitor.name)}` : '访客详情';
  const extra = visitor ? (
    <Space>
      <Button icon={<MessageOutlined />} disabled={!actionable} onClick={() => onStart(visitor)}>
        发起会话
      </Button>
      <Button type="primary" icon={<UserAddOutlined />} disabled={!actionable} onClick={() => onInvite(visitor)}>
        邀请
      </Button>
    </Space>
  ) : null;
  return (
    <Drawer
      rootClassName={styles.visitorDrawer}
      title={<span className="copyableText">{title}</span>}
      placement="right"
      width={460}
      open={open}
      onClose={close}
      extra={extra}
    >
      {visitor ? (
        <div className={styles.visitorDrawerBody}>
          <DetailList
            items={[
              ...visitorItems(rowAt(visitor, tick), open),
              ...items.map(({ label, value }) => ({ label, value })),
            ]}
          />
          <Divider className={styles.visitorDrawerDivider} />
          <section>
            <h4 className={styles.visitorDrawerHeading}>访客轨迹</h4>
            {trail.length ? (
              <Timeline
                items={trail.slice(0, TRAIL_LIMIT).map((event, index) => {
                  const detailLine = trailEventDetail(event);
                  return {
                    key: typeof event.id === 'string' ? event.id : `event-${index}`,
                    children: (
                      <div>
                        <div className={`${styles.visitorEventLabel} copyableText`}>{trailEventView(event).label}</div>
                        <div className={`${styles.visitorEventTime} copyableText`}>
                          {formatDateTime(eventTime(event), '—')}
                        </div>
                        {detailLine ? (
                          <div className={`${styles.visitorEventDetail} copyableText`}>{detailLine}</div>
                        ) : null}
                      </div>
                    ),
                  };
                })}
              />
            ) : (
              <ul className={styles.visitorTrailFallback}>
                {trailFallback(visitor).map((value) => (
                  <li key={value} className="copyableText">
                    {value}
                  </li>
                ))}
              </ul>
            )}
          </section>
          <section>
            <h4 className={styles.visitorDrawerHeading}>接待备注</h4>
            <Input.TextArea
              rows={4}
              maxLength={300}
              showCount
              value={remark}
              placeholder="记录访客备注、联系方式或后续跟进事项"
              onChange={(event) => setRemark(event.target.value)}
            />
            <Button className={styles.visitorRemarkSave} type="primary" icon={<SaveOutlined />} onClick={saveRemark}>
              保存备注
            </Button>
          </section>
        </div>
      ) : null}
    </Drawer>
  );
}
