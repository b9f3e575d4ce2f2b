import { Button, Empty } from 'antd';
import { Suspense, type ReactNode } from 'react';
import { AppErrorBoundary } from '../../desktop';
import styles from './PageArea.module.css';

export interface PageAreaProps {
  pathname: string;
  /** The matched page's element, or nothing. */
  page: ReactNode;
  onOpenWorkbench(): void;
}

/** Only the current page is mounted: a new path mounts its page afresh, a new query keeps it. */
export function PageArea({ pathname, page, onOpenWorkbench }: PageAreaProps) {
  if (!page) {
    return (
      <div className={`${styles.shellPagePanel} ${styles.shellEmptyOutlet}`}>
        <Empty description="工作台页面正在恢复">
          <div className={styles.shellEmptyActions}>
            <Button type="primary" onClick={onOpenWorkbench}>
              打开会话
            </Button>
            <Button onClick={() => window.location.reload()}>重新加载</Button>
          </div>
        </Empty>
      </div>
    );
  }
  return (
    <AppErrorBoundary mode="page" resetKey={pathname}>
      <div key={pathname} className={styles.shellPagePanel}>
        <Suspense fallback={<div />}>{page}</Suspense>
      </div>
    </AppErrorBoundary>
  );
}
