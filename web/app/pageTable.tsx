import type { ShellPage } from '../layouts/AgentShell/shellPages';

/** A menu count wins; the flat count stands in when the menu count is 0 or missing. */
const menuOrFlat = (menu: unknown, flat: unknown) => (typeof menu === 'number' && menu > 0 ? menu : flat);

/**
 * The pages inside the agent shell, read by the routes and the rail; each brings its loader
 * (`load: () => import('../pages/<Page>')`).
 */
export const SHELL_PAGES: readonly ShellPage[] = [
  {
    path: '/workbench',
    routeName: '会话',
    load: () => import('../pages/Workbench'),
    rail: {
      group: 1,
      label: '会话',
      icon: 'message',
      badge: (badges) => menuOrFlat(badges.menu?.workbench, badges.conversationUnreadCount),
    },
  },
  {
    path: '/visitors',
    routeName: '访客',
    load: () => import('../pages/Visitors'),
    rail: { group: 1, label: '访客', icon: 'team' },
  },
  {
    path: '/messages',
    routeName: '留言',
    load: () => import('../pages/Messages'),
    rail: {
      group: 1,
      label: '留言',
      icon: 'form',
      badge: (badges) => menuOrFlat(badges.menu?.messages, badges.offlineUnreadCount),
    },
  },
  {
    path: '/customers',
    routeName: '客户',
    load: () => import('../pages/Customers'),
    rail: { group: 1, label: '客户', icon: 'idcard' },
  },
  {
    path: '/reports',
    routeName: '报表',
    load: () => import('../pages/Reports'),
    rail: { group: 2, label: '报表', icon: 'barChart' },
  },
  {
    path: '/monitor',
    routeName: '监控',
    load: () => import('../pages/Monitor'),
    rail: { group: 2, label: '监控', icon: 'eye' },
  },
  {
    path: '/tickets',
    routeName: '工单',
    load: () => import('../pages/Tickets'),
    rail: {
      group: 2,
      label: '工单',
      icon: 'fileText',
      badge: (badges) => menuOrFlat(badges.menu?.tickets, badges.ticketOpenCount),
    },
  },
  // The colleagues page: 客服 in the route table, 同事 in the rail.
  {
    path: '/agents',
    routeName: '客服',
    load: () => import('../pages/Agents'),
    rail: { group: 2, label: '同事', icon: 'user' },
  },
  {
    path: '/robot',
    routeName: '机器人',
    load: () => import('../pages/Robot'),
    rail: { group: 2, label: '机器人', icon: 'robot' },
  },
  // Reached from the rail's settings tool, not from an item.
  { path: '/settings', routeName: '设置', load: () => import('../pages/Settings') },
];
