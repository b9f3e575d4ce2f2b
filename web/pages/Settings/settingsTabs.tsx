import { BellOutlined, BgColorsOutlined, MessageOutlined, TeamOutlined, UserOutlined } from '@ant-design/icons';
import { Skeleton, type TabsProps } from 'antd';
import { lazy, Suspense, type ReactNode } from 'react';
import AppearanceTab from './appearance/AppearanceTab';
import ProfileTab from './profile/ProfileTab';
import styles from './Settings.module.css';

const ShortcutsTab = lazy(() => import('./shortcuts/ShortcutsTab'));
const VisitorSettingsTab = lazy(() => import('./visitors/VisitorSettingsTab'));
const NotificationTab = lazy(() => import('./notification'));
const WelcomeTab = lazy(() => import('./welcome'));

export interface SettingsTabContext {
  /** Owner features hold for the signed-in agent. */
  owner: boolean;
  /** Merchant id and agent id: tabs keyed by it start over for another identity. */
  identityKey: string;
}

interface SettingsTab {
  key: string;
  label: string;
  icon: ReactNode;
  content(context: SettingsTabContext): ReactNode;
  /** Built with the page rather than when first shown. */
  withPage?: boolean;
  ownerOnly?: boolean;
}

const SETTINGS_TABS: readonly SettingsTab[] = [
  { key: 'appearance', label: '界面风格', icon: <BgColorsOutlined />, content: () => <AppearanceTab /> },
  { key: 'profile', label: '账号资料', icon: <UserOutlined />, content: () => <ProfileTab />, withPage: true },
  { key: 'notify', label: '消息通知', icon: <BellOutlined />, content: () => <NotificationTab /> },
  {
    key: 'shortcuts',
    label: '快捷回复',
    icon: <MessageOutlined />,
    content: () => <ShortcutsTab />,
  },
  {
    key: 'welcome',
    label: '欢迎语',
    icon: <MessageOutlined />,
    content: ({ identityKey }) => <WelcomeTab key={identityKey} />,
  },
  {
    key: 'visitors',
    label: '访客设置',
    icon: <TeamOutlined />,
    content: ({ identityKey }) => <VisitorSettingsTab key={identityKey} />,
    ownerOnly: true,
  },
];

/** The tab set for this agent: each tab is built when first shown (the profile with the page) and kept. */
export function settingsTabItems(context: SettingsTabContext): NonNullable<TabsProps['items']> {
  return SETTINGS_TABS.filter((tab) => !tab.ownerOnly || context.owner).map((tab) => ({
    key: tab.key,
    label: (
      <span className={styles.tabLabel}>
        {tab.icon}
        {tab.label}
      </span>
    ),
    forceRender: tab.withPage,
    children: <Suspense fallback={<Skeleton active />}>{tab.content(context)}</Suspense>,
  }));
}

export const settingsSubtitle = (owner: boolean) =>
  owner ? '账号 / 通知 / 快捷回复 / 欢迎语 / 访客设置' : '账号 / 通知 / 快捷回复 / 欢迎语';
