import { Button } from 'antd';
import { BrandLogo } from './BrandLogo';
import styles from './SessionFallback.module.css';

/** What a signed-out agent sees for the moment it takes to reach the login page. */
export function SessionFallback({ onLogin }: { onLogin(): void }) {
  return (
    <div className={styles.shellFallback} data-nimbrel-drag-region="">
      <div className={styles.shellFallbackCard}>
        <BrandLogo size={42} />
        <h2>正在返回登录页</h2>
        <p>当前桌面端登录状态不可用，请重新登录后继续接待。</p>
        <Button type="primary" onClick={onLogin}>
          前往登录
        </Button>
      </div>
    </div>
  );
}
