import { useLayoutEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

interface DetailMountProps {
  targetId: string;
  /** Changes whenever the page may have made or removed the target (drawer opened, region shown). */
  revision: string;
  children: ReactNode;
}

/** Renders the panel into the page's right region or drawer, once that element exists. */
export function DetailMount({ targetId, revision, children }: DetailMountProps) {
  const [target, setTarget] = useState<HTMLElement | null>(null);
  useLayoutEffect(() => {
    const found = document.getElementById(targetId);
    if (found !== target) setTarget(found);
  }, [targetId, target, revision]);
  return target ? createPortal(children, target) : null;
}
