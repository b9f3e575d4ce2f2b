import { MenuFoldOutlined, MenuUnfoldOutlined } from '@ant-design/icons';
import { Button, Drawer, Tooltip } from 'antd';
import { useCallback, useEffect, useMemo, useState, type RefObject } from 'react';
import { DETAIL_COLLAPSED_KEY, readWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';
import styles from '../Workbench.module.css';
import { usePanelLayout } from './usePanelLayout';

const DRAWER_ID = 'workbench-detail-drawer';
const PANEL_ID = 'workbench-detail-panel';
const DRAWER_STYLES = { body: { padding: 0 } };

/**
 * The three regions' widths and where the detail panel shows: beside the chat (collapsible, the
 * choice kept) or, at narrow widths, in a drawer. `toggle` is the one button that opens and closes it.
 */
export function useDetailFrame(rootRef: RefObject<HTMLElement>) {
  const [collapsed, setCollapsed] = useState(() => readWorkbenchItem(DETAIL_COLLAPSED_KEY) === '1');
  const [drawerOpen, setDrawerOpen] = useState(false);
  const panel = usePanelLayout(rootRef, collapsed);
  const { drawerMode } = panel;
  useEffect(() => {
    if (!drawerMode) setDrawerOpen(false);
  }, [drawerMode]);
  const expanded = drawerMode ? drawerOpen : !collapsed;
  const toggle = useMemo(() => {
    const onToggle = () => {
      if (drawerMode) return setDrawerOpen((open) => !open);
      const next = !collapsed;
      setCollapsed(next);
      writeWorkbenchItem(DETAIL_COLLAPSED_KEY, next ? '1' : '0');
    };
    return <DetailToggle expanded={expanded} controls={drawerMode ? DRAWER_ID : PANEL_ID} onToggle={onToggle} />;
  }, [drawerMode, collapsed, expanded]);
  const closeDrawer = useCallback(() => setDrawerOpen(false), []);
  return {
    panel,
    collapsed,
    drawerOpen,
    closeDrawer,
    toggle,
    /** Where the detail panel's content is mounted. */
    targetId: drawerMode ? DRAWER_ID : PANEL_ID,
    revision: `${drawerMode}:${drawerOpen}:${collapsed}`,
  };
}

function DetailToggle({ expanded, controls, onToggle }: { expanded: boolean; controls: string; onToggle(): void }) {
  const label = expanded ? '收起右侧面板' : '展开右侧面板';
  return (
    <Tooltip title={label} placement="left">
      <Button
        size="small"
        type="text"
        className={styles.detailPanelToolbarToggle}
        aria-label={label}
        aria-expanded={expanded}
        aria-controls={controls}
        icon={expanded ? <MenuFoldOutlined /> : <MenuUnfoldOutlined />}
        onClick={onToggle}
      />
    </Tooltip>
  );
}

/** The drawer the detail panel is mounted in at narrow widths. */
export function DetailDrawer({ open, onClose }: { open: boolean; onClose(): void }) {
  return (
    <Drawer
      title="会话工具"
      placement="right"
      open={open}
      onClose={onClose}
      getContainer={false}
      width="min(340px, calc(100% - 24px))"
      styles={DRAWER_STYLES}
    >
      <div id={DRAWER_ID} className={styles.detailPanelDrawerContent} />
    </Drawer>
  );
}

/** The detail panel's region beside the chat; collapsed, it keeps its place at no width. */
export function DetailRegion({ collapsed }: { collapsed: boolean }) {
  return (
    <div
      className={[styles.detailPanelRegion, collapsed && styles.detailPanelRegionCollapsed].filter(Boolean).join(' ')}
    >
      <div
        id={PANEL_ID}
        aria-hidden={collapsed || undefined}
        className={[styles.detailPanelContent, collapsed && styles.detailPanelContentCollapsed]
          .filter(Boolean)
          .join(' ')}
      />
    </div>
  );
}

/** The grip between two regions that drags or steps the panel's width. */
export function PanelResizeHandle({
  panel,
  side,
}: {
  panel: ReturnType<typeof usePanelLayout>;
  side: 'left' | 'right';
}) {
  const place = side === 'left' ? styles.panelResizeLeft : styles.panelResizeRight;
  return (
    <div className={`${styles.panelResizeHandle} ${place}`} {...panel.separatorProps(side)}>
      <span className={styles.panelResizeGrip} />
    </div>
  );
}
