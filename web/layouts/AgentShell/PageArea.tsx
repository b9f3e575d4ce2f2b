import { Button, Empty } from 'antd';
import { memo, Suspense } from 'react';
import { Outlet } from 'react-router-dom';
import { AppErrorBoundary } from '../../desktop';
import styles from './PageArea.module.css';

export interface PageAreaProps {
  pathname: string;
  /** Whether the route matched a page (the outlet holds it), or nothing. */
  hasPage: boolean;
  onOpenWorkbench(): void;
}

/**
 * Only the current page is mounted: a new path mounts its page afresh, a new query keeps it.
 * Memoised: a change of the badges or the connection draws the shell again, not the page.
 */
export const PageArea = memo(function PageArea({ pathname, hasPage, onOpenWorkbench }: PageAreaProps) {
  if (!hasPage) {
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
        <Suspense fallback={<div />}>
          <Outlet />
        </Suspense>
      </div>
    </AppErrorBoundary>
  );
});
