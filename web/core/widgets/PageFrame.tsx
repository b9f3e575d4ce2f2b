import type { ReactNode } from 'react';

export function PageFrame({ children }: { children?: ReactNode }) {
  return <div className="page">{children}</div>;
}

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  extra?: ReactNode;
  /** In a narrow window the extra goes under the titles, as wide as the header. */
  stacksWhenNarrow?: boolean;
}

export function PageHeader({ title, subtitle, extra, stacksWhenNarrow }: PageHeaderProps) {
  return (
    <div className={stacksWhenNarrow ? 'pageHeader pageHeaderStacking' : 'pageHeader'}>
      <div className="pageHeaderTitles">
        <div className="pageHeaderTitle">{title}</div>
        {subtitle ? <div className="pageHeaderSubtitle">{subtitle}</div> : null}
      </div>
      {extra ? <div className="pageHeaderExtra">{extra}</div> : null}
    </div>
  );
}

export function PageBody({ children, className }: { children?: ReactNode; className?: string }) {
  return <div className={className ? `body ${className}` : 'body'}>{children}</div>;
}
