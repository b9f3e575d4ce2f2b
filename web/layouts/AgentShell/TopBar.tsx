import { BellOutlined, CustomerServiceOutlined, DownloadOutlined, WifiOutlined } from '@ant-design/icons';
import { Badge, Tooltip } from 'antd';
import { Fragment, memo, type ReactNode } from 'react';
import { BrandLogo } from './BrandLogo';
import { DISCONNECTED_COLOR, latencyDisplay } from './latency';
import { badgeText } from '../../core/text/badgeText';
import styles from './TopBar.module.css';

export interface TopBarFigures {
  connected: boolean;
  latencyMs: number | undefined;
  visitors: number;
  myConversations: number;
  queue: number;
  onlineAgents: number;
  totalAgents: number;
}

export interface TopBarProps {
  /** The live figures (`Figures`), which render on their own as they change. */
  figures: ReactNode;
  titleBarLayout: boolean;
  systemMessageCount: number;
  onBell(): void;
  /** Only for agents with owner features. */
  onVendorSupport?: () => void;
  downloadUrl?: string;
  /** The profile menu closing the bar on the right (without the title-bar layout). */
  profileMenu?: ReactNode;
}

// Memoised: every heartbeat brings a new latency, and only the connection figure shows it.
const Figure = memo(function Figure({
  label,
  value,
  dot,
  zero,
  attention,
}: {
  label: string;
  value: ReactNode;
  dot?: string;
  zero?: boolean;
  attention?: boolean;
}) {
  const classes = [styles.topFigure, zero && styles.topFigureZero, attention && styles.topFigureAttention]
    .filter(Boolean)
    .join(' ');
  return (
    <span className={classes}>
      {dot ? <span className={styles.topFigureDot} style={{ background: dot }} /> : null}
      <span className={styles.topFigureLabel}>{label}</span>
      <span className="topFigureValue copyableText">{value}</span>
    </span>
  );
});

function ConnectionFigure({ connected, latencyMs }: { connected: boolean; latencyMs: number | undefined }) {
  const latency = latencyDisplay(latencyMs);
  return (
    <span className="topFigure topFigureConnection" data-latency={connected ? latency.level : 'offline'}>
      <WifiOutlined
        className={styles.topConnectionIcon}
        style={{ color: connected ? latency.color : DISCONNECTED_COLOR }}
      />
      <span className={styles.topFigureLabel}>{connected ? '已连接' : '离线'}</span>
      {connected ? (
        <span className={`${styles.topFigureValue} ${styles.topLatency}`} style={{ color: latency.color }}>
          {latency.text}
        </span>
      ) : null}
    </span>
  );
}

export function Figures({ figures }: { figures: TopBarFigures }) {
  const parts = [
    <Figure
      key="visitors"
      label="访问中"
      value={figures.visitors}
      dot="var(--agent-accent)"
      zero={figures.visitors === 0}
    />,
    <Figure
      key="mine"
      label="我的会话"
      value={figures.myConversations}
      dot="var(--agent-primary)"
      zero={figures.myConversations === 0}
    />,
    <Figure
      key="queue"
      label="排队中"
      value={figures.queue}
      dot="var(--agent-warning)"
      zero={figures.queue === 0}
      attention={figures.queue > 0}
    />,
    <Figure
      key="agents"
      label="在线客服"
      value={`${figures.onlineAgents}/${figures.totalAgents}`}
      zero={figures.onlineAgents === 0}
    />,
  ];
  return (
    <div className={styles.topFigures} data-nimbrel-drag-region="">
      <ConnectionFigure connected={figures.connected} latencyMs={figures.latencyMs} />
      <span className={`${styles.topSeparator} ${styles.topSeparatorConnection}`} />
      {parts.map((part, index) => (
        <Fragment key={part.key}>
          {index > 0 ? <span className={styles.topSeparator} /> : null}
          {part}
        </Fragment>
      ))}
    </div>
  );
}

function VendorSupportButton({ onClick }: { onClick: () => void }) {
  return (
    <Tooltip title="客服">
      <button type="button" className={styles.topIconButton} aria-label="打开Velmora客服" onClick={onClick}>
        <CustomerServiceOutlined />
      </button>
    </Tooltip>
  );
}

export function TopBar({
  figures,
  titleBarLayout,
  systemMessageCount,
  onBell,
  onVendorSupport,
  downloadUrl,
  profileMenu,
}: TopBarProps) {
  const support = onVendorSupport ? <VendorSupportButton onClick={onVendorSupport} /> : null;
  const bellCount = badgeText(systemMessageCount);
  return (
    <header className={styles.shellTopBar} data-nimbrel-drag-region="">
      {titleBarLayout ? (
        <span className={styles.shellBrand} role="img" aria-label="Velmora" data-nimbrel-drag-region="">
          <BrandLogo size={30} />
          <span className={styles.shellBrandWord} aria-hidden="true">
            Velmora
          </span>
        </span>
      ) : null}
      <div className={styles.topBarSpacer} data-nimbrel-drag-region="" />
      {figures}
      <div className={styles.topBarRight}>
        {titleBarLayout ? support : null}
        <Tooltip title="系统消息">
          <button type="button" className={styles.topIconButton} aria-label="系统消息" onClick={onBell}>
            <Badge count={bellCount || undefined} size="small" overflowCount={999}>
              <BellOutlined />
            </Badge>
          </button>
        </Tooltip>
        {titleBarLayout ? null : support}
        {downloadUrl ? (
          <a className={styles.topDownload} href={downloadUrl} target="_blank" rel="noreferrer">
            <DownloadOutlined />
            <span>下载桌面应用</span>
          </a>
        ) : null}
        {profileMenu}
      </div>
    </header>
  );
}
