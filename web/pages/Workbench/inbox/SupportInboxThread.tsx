import { CheckCircleFilled, ExportOutlined, ReloadOutlined } from '@ant-design/icons';
import { Badge, Button, Spin, Tooltip, message } from 'antd';
import { useEffect, useState, type ReactNode } from 'react';
import { vendorConsultPageUrl } from '../../../layouts/AgentShell/deploymentSettings';
import { openExternal } from '../../../core/text/openExternal';
import { failureMessage } from '../../../core/widgets';
import supportAvatar from '../components/supportAvatar.svg';
import styles from './SupportInbox.module.css';

const LOAD_LIMIT_MS = 15000;
type FrameState = 'loading' | 'ready' | 'failed';

export const VerifiedMark = () => (
  <Tooltip title="Velmora官方认证">
    <CheckCircleFilled className={styles.verified} aria-label="Velmora官方认证" />
  </Tooltip>
);

/** Opens the address in the system browser. Never rejects: a failure shows as a toast. */
export async function openOutside(url: string, fallback: string): Promise<void> {
  try {
    await openExternal(url);
  } catch (error) {
    void message.error(failureMessage(error, fallback));
  }
}

/** The vendor's consult page in a frame, with a failure overlay after an error or 15 s without loading. */
export function SupportInboxThread({ detailPanelControl }: { detailPanelControl?: ReactNode }) {
  const [state, setState] = useState<FrameState>('loading');
  const [frameKey, setFrameKey] = useState(0);
  const consultUrl = vendorConsultPageUrl();
  useEffect(() => {
    const timer = window.setTimeout(() => setState((now) => (now === 'loading' ? 'failed' : now)), LOAD_LIMIT_MS);
    return () => window.clearTimeout(timer);
  }, [frameKey]);
  // The opening shows its own failure.
  const openConsult = () => void openOutside(consultUrl, '在线咨询打开失败');
  return (
    <section className={styles.supportThread}>
      <header className="chatHeader">
        <img className="VelmoraSupportThreadIcon" src={supportAvatar} alt="" />
        <span className="copyableText">Velmora客服</span>
        <VerifiedMark />
        <Badge status="processing" text="固定在线咨询" />
        <span className={styles.headerEnd}>
          <Button size="small" icon={<ExportOutlined />} onClick={openConsult}>
            外部打开
          </Button>
          {detailPanelControl}
        </span>
      </header>
      <div className="VelmoraSupportFrameBody">
        <iframe
          key={frameKey}
          className="VelmoraSupportFrame"
          data-inbox-id="Velmora:support"
          src={consultUrl || undefined}
          title="Velmora客服在线咨询"
          onLoad={() => setState('ready')}
          onError={() => setState('failed')}
        />
        {state === 'loading' && (
          <div className={styles.overlay} role="status">
            <Spin size="small" /> 正在接通Velmora客服...
          </div>
        )}
        {state === 'failed' && (
          <div className={styles.overlay} role="alert">
            <div>在线咨询暂时无法加载</div>
            <div>请重新加载，或使用浏览器打开固定咨询页面。</div>
            <Button
              icon={<ReloadOutlined />}
              onClick={() => {
                setState('loading');
                setFrameKey((key) => key + 1);
              }}
            >
              重新加载
            </Button>
            <Button type="primary" onClick={openConsult}>
              外部打开
            </Button>
          </div>
        )}
      </div>
    </section>
  );
}
