import { Alert, Button, Skeleton } from 'antd';
import { SettingsSection } from '../../components/SettingsSection';
import { useWelcomePanel, type WelcomePanelState } from '../panel/useWelcomePanel';
import styles from '../WelcomeTab.module.css';
import { MerchantWelcomeView } from './MerchantWelcomeView';
import { PersonalWelcomeList } from './PersonalWelcomeList';
import { WelcomePreview } from './WelcomePreview';

function PanelBody({ panel }: { panel: WelcomePanelState }) {
  if (panel.loading) return <Skeleton active title={false} paragraph={{ rows: 5 }} />;
  if (panel.loadError) {
    return (
      <Alert
        type="error"
        showIcon
        message={panel.loadError}
        action={
          <Button size="small" onClick={panel.retry}>
            重新加载
          </Button>
        }
      />
    );
  }
  return panel.merchantView ? <MerchantWelcomeView panel={panel} /> : <PersonalWelcomeList panel={panel} />;
}

/** The welcome messages of one reception style: which ones are in force, and the personal list. */
export function WelcomeMessagePanel({ styleId }: { styleId: string }) {
  const panel = useWelcomePanel(styleId);
  const { record, merchantView } = panel;

  const description = (
    <>
      <div>
        {merchantView
          ? '欢迎语由商户后台统一维护，接通访客后按当前接待风格发送。'
          : '个人欢迎语最多 4 条，保存后使用个人内容。切换为团队统一欢迎语时，个人内容会保留。'}
      </div>
      <div>第三方平台会按支持的格式发送文字和图片，实际发送条数和时间受平台限制。</div>
    </>
  );
  const status = record ? (
    <span className={styles.panelStatus}>
      {record.usingMerchantDefault ? '当前使用团队统一欢迎语' : `已设置 ${record.messages.length} 条个人欢迎语`}
    </span>
  ) : null;

  return (
    <SettingsSection title={merchantView ? '团队统一欢迎语' : '我的欢迎语'} description={description} extra={status}>
      <div className={styles.panelBody}>
        <PanelBody panel={panel} />
      </div>
      <WelcomePreview messages={panel.preview} onClose={panel.closePreview} />
    </SettingsSection>
  );
}
