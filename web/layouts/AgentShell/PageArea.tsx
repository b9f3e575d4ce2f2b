import { Button, Empty } from 'antd';
import { Suspense, type ReactNode } from 'react';
import { AppErrorBoundary } from '../../desktop';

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
      <div className="shellPagePanel shellEmptyOutlet">
        <Empty description="工作台页面正在恢复">
          <div className="shellEmptyActions">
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
      <div key={pathname} className="shellPagePanel">
        <Suspense fallback={<div />}>{page}</Suspense>
      </div>
    </AppErrorBoundary>
  );
}
