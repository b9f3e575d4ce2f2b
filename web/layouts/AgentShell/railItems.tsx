import {
  BarChartOutlined,
  EyeOutlined,
  FileTextOutlined,
  FormOutlined,
  IdcardOutlined,
  MessageOutlined,
  RobotOutlined,
  TeamOutlined,
  UserOutlined,
} from '@ant-design/icons';
import type { ReactNode } from 'react';
import type { WorkbenchBadges } from '../../core/presence';

export interface RailItem {
  path: string;
  label: string;
  icon: ReactNode;
  badge?: (badges: WorkbenchBadges) => unknown;
}

/** A menu count wins; the flat count stands in when the menu count is 0 or missing. */
const menuOrFlat = (menu: unknown, flat: unknown) => (typeof menu === 'number' && menu > 0 ? menu : flat);

export const RAIL_GROUPS: readonly (readonly RailItem[])[] = [
  [
    {
      path: '/workbench',
      label: '会话',
      icon: <MessageOutlined />,
      badge: (badges) => menuOrFlat(badges.menu?.workbench, badges.conversationUnreadCount),
    },
    { path: '/visitors', label: '访客', icon: <TeamOutlined /> },
    {
      path: '/messages',
      label: '留言',
      icon: <FormOutlined />,
      badge: (badges) => menuOrFlat(badges.menu?.messages, badges.offlineUnreadCount),
    },
    { path: '/customers', label: '客户', icon: <IdcardOutlined /> },
  ],
  [
    { path: '/reports', label: '报表', icon: <BarChartOutlined /> },
    { path: '/monitor', label: '监控', icon: <EyeOutlined /> },
    {
      path: '/tickets',
      label: '工单',
      icon: <FileTextOutlined />,
      badge: (badges) => menuOrFlat(badges.menu?.tickets, badges.ticketOpenCount),
    },
    { path: '/agents', label: '同事', icon: <UserOutlined /> },
    { path: '/robot', label: '机器人', icon: <RobotOutlined /> },
  ],
];

/** A count badge's text: nothing for 0 (or no number), "99+" above 99. */
export function badgeText(count: unknown): string {
  if (typeof count !== 'number' || !Number.isFinite(count) || count <= 0) return '';
  return count > 99 ? '99+' : String(Math.floor(count));
}

/** An item is active on its path and below it, not on a path that merely starts with the same letters. */
export function isActivePath(pathname: string, itemPath: string): boolean {
  return pathname === itemPath || pathname.startsWith(`${itemPath}/`);
}
