import { CheckCircleFilled, ExportOutlined, ReloadOutlined } from '@ant-design/icons';
import { Badge, Button, Spin, Tooltip, message } from 'antd';
import { useEffect, useRef, useState, type ReactNode } from 'react';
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

/**
 * Whether a frame that fired its load event shows the consult page. The page is of another
 * origin, so a document this page can read is the empty one the frame starts with.
 */
function showsConsultPage(frame: HTMLIFrameElement): boolean {
  try {
    const document = frame.contentDocument;
    return !document || document.URL !== 'about:blank';
  } catch {
    return true;
  }
}

/** Whether a content-policy violation is the consult frame being refused. */
function blocksConsultPage(event: SecurityPolicyViolationEvent, consultUrl: string): boolean {
  if (!consultUrl || !event.effectiveDirective.startsWith('frame-src')) return false;
  try {
    return new URL(event.blockedURI).origin === new URL(consultUrl).origin;
  } catch {
    return false;
  }
}

/** The vendor's consult page in a frame, with a failure overlay after an error or 15 s without loading. */
export function SupportInboxThread({ detailPanelControl }: { detailPanelControl?: ReactNode }) {
  const [state, setState] = useState<FrameState>('loading');
  const [frameKey, setFrameKey] = useState(0);
  // The frame key whose load the policy refused.
  const refusedKey = useRef(-1);
  const consultUrl = vendorConsultPageUrl();
  useEffect(() => {
    const timer = window.setTimeout(() => setState((now) => (now === 'loading' ? 'failed' : now)), LOAD_LIMIT_MS);
    return () => window.clearTimeout(timer);
  }, [frameKey]);
  // A refused frame still fires its load event, so the refusal itself marks it failed.
  useEffect(() => {
    const refused = (event: SecurityPolicyViolationEvent) => {
      if (!blocksConsultPage(event, consultUrl)) return;
      refusedKey.current = frameKey;
      setState('failed');
    };
    document.addEventListener('securitypolicyviolation', refused);
    return () => document.removeEventListener('securitypolicyviolation', refused);
  }, [consultUrl, frameKey]);
  // The opening shows its own failure.
  const openConsult = () => void openOutside(consultUrl, '在线咨询打开失败');
  return (
    <section className={styles.supportThread}>
      <header className="chatHeader">
        <img className="VelmoraSupportThreadIcon" src={supportAvatar} alt="" />
        <span className={`${styles.threadTitle} copyableText`}>Velmora客服</span>
        <VerifiedMark />
        <Badge className={styles.threadBadge} status="processing" text="固定在线咨询" />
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
          onLoad={(event) => {
            const shown = showsConsultPage(event.currentTarget) && refusedKey.current !== frameKey;
            setState(shown ? 'ready' : 'failed');
          }}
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
