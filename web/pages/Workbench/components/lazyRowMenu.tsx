import { Dropdown, Tooltip } from 'antd';
import type { MenuProps } from 'antd';
import { useLayoutEffect, useState, type MouseEvent, type ReactElement, type ReactNode, type RefObject } from 'react';

export interface PendingPoint {
  clientX: number;
  clientY: number;
}

/** Which row holds the list's armed menu, and the first click still to replay there. */
export interface ArmedMenu {
  key: string;
  point?: PendingPoint;
}

/**
 * A row's context menu, mounted on the row's first right click: thousands of idle rows carry no
 * trigger, popup or menu items. The list keeps which row is armed, since its row elements are
 * reused for other conversations. The first click is replayed at the same point once the menu's
 * trigger is in place, so it opens there as any later click does.
 */
export function useLazyContextMenu(
  target: RefObject<HTMLElement>,
  disabled: boolean,
  menu: { armed: boolean; point?: PendingPoint; arm(point: PendingPoint): void; replayed(): void },
) {
  const { armed, point, replayed } = menu;
  useLayoutEffect(() => {
    const element = target.current;
    if (!armed || !point || !element) return;
    replayed();
    element.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, ...point }));
  }, [armed, point, replayed, target]);
  const onContextMenu = (event: MouseEvent) => {
    if (armed || disabled) return;
    event.preventDefault();
    menu.arm({ clientX: event.clientX, clientY: event.clientY });
  };
  return { armed, onContextMenu };
}

/** The menu around a row once armed; the row alone before. */
export function RowMenuTrigger(props: {
  armed: boolean;
  disabled: boolean;
  menu: () => MenuProps;
  children: ReactElement;
}): ReactElement {
  if (!props.armed) return props.children;
  return (
    <Dropdown menu={props.menu()} trigger={['contextMenu']} disabled={props.disabled}>
      {props.children}
    </Dropdown>
  );
}

/** A tooltip mounted on the first hover, shown at once since the pointer is already over it. */
export function HoverTooltip({ title, children }: { title: ReactNode; children: ReactElement }): ReactElement {
  const [hovered, setHovered] = useState(false);
  // The holder has no box of its own, so the row lays out as without it.
  return (
    <span style={{ display: 'contents' }} onMouseEnter={() => setHovered(true)}>
      {hovered ? (
        <Tooltip title={title} defaultOpen>
          {children}
        </Tooltip>
      ) : (
        children
      )}
    </span>
  );
}
