import { Alert, Button, Select, Skeleton } from 'antd';
import { useEffect, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { failureMessage } from '../../../core/widgets';
import { SettingsSection } from '../components/SettingsSection';
import { WelcomeMessagePanel } from './components/WelcomeMessagePanel';
import { receptionStylesOf, type ReceptionStyle } from './model/receptionStyles';
import styles from './WelcomeTab.module.css';

/** The agent's personal welcome messages, one reception style at a time. */
export function WelcomeMessagesTab() {
  const [styleList, setStyleList] = useState<ReceptionStyle[]>([]);
  const [styleId, setStyleId] = useState('');
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState('');
  const [reload, setReload] = useState(0);
  const reloadStyles = () => setReload((count) => count + 1);

  useEffect(() => {
    let live = true;
    setLoading(true);
    setLoadError('');
    ApiClient.getWelcomeMessageStyles()
      .then((result) => {
        if (!live) return;
        const items = receptionStylesOf(result.data);
        setStyleList(items);
        setStyleId((current) => (items.some((style) => style.id === current) ? current : (items[0]?.id ?? '')));
      })
      .catch((error: unknown) => {
        if (live) setLoadError(failureMessage(error, '可接待风格加载失败，请重试'));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [reload]);

  let content;
  if (loading) {
    content = (
      <SettingsSection title="我的欢迎语">
        <Skeleton active title={false} paragraph={{ rows: 5 }} />
      </SettingsSection>
    );
  } else if (loadError) {
    content = (
      <Alert
        type="error"
        showIcon
        message={loadError}
        action={
          <Button size="small" onClick={reloadStyles}>
            重新加载
          </Button>
        }
      />
    );
  } else if (styleList.length === 0) {
    content = (
      <SettingsSection title="我的欢迎语" description="暂无可接待的风格，请联系管理员在接待规则中为你分配风格。">
        <Button onClick={reloadStyles}>刷新风格</Button>
      </SettingsSection>
    );
  } else {
    content = (
      <>
        <div className={styles.styleBar}>
          <label htmlFor="welcome-style-select" className={styles.styleLabel}>
            接待风格
          </label>
          <Select
            id="welcome-style-select"
            aria-label="接待风格"
            className={styles.styleSelect}
            value={styleId}
            options={styleList.map((style) => ({ value: style.id, label: style.name }))}
            onChange={setStyleId}
          />
          <span className={styles.welcomeHint}>仅显示你可接待的风格，切换前请先保存当前修改。</span>
        </div>
        <WelcomeMessagePanel key={styleId} styleId={styleId} />
      </>
    );
  }
  return <div className={styles.tab}>{content}</div>;
}
