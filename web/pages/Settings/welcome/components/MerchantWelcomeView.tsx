import { TeamOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import type { WelcomePanelState } from '../panel/useWelcomePanel';
import styles from '../WelcomeTab.module.css';

/** The team's welcome messages are in force: the way back to the personal ones. */
export function MerchantWelcomeView({ panel }: { panel: WelcomePanelState }) {
  const { hasPersonal } = panel;
  return (
    <div className={styles.statusBox}>
      <TeamOutlined className={styles.statusIcon} />
      <div className={styles.statusText}>
        <div className={styles.cardTitle}>已启用团队统一欢迎语</div>
        <div className={styles.welcomeHint}>当前接待使用商户后台的欢迎语设置。</div>
        <div className={styles.welcomeHint}>
          {hasPersonal ? '你的个人欢迎语已保留，切回后可继续使用和编辑。' : '你也可以设置自己的欢迎语，保存后启用。'}
        </div>
      </div>
      <Button
        type="primary"
        loading={panel.switching}
        disabled={panel.busy}
        onClick={hasPersonal ? panel.switchMode : () => panel.setWantPersonal(true)}
      >
        {hasPersonal ? '使用个人欢迎语' : '设置个人欢迎语'}
      </Button>
    </div>
  );
}
