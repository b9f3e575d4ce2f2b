import { memo, type ReactNode } from 'react';
import { Typography } from 'antd';
import { ChannelTag } from '../../../core/widgets';
import { resolveChannel } from '../../../core/identity/channelRules';
import type { ConversationItem } from '../model/conversationTypes';
import { PROMOTION_KEYWORD, promotionFieldLabels } from '../../../core/visitors/promotionFields';
import { profileChannel } from '../../../core/visitors/visitorPresentation';
import type { DodavaviProfile } from '../profile/profileTypes';
import { CopyableAddress } from './CopyableAddress';
import { isSameAddress } from './displayAddress';

export interface ProfileRow {
  label: string;
  value: ReactNode;
}

// The cells take plain texts and are memoised: the panel draws again on every presence clock tick
// and poll, and a copyable, clamped paragraph (its measuring, observers and tooltip) is the
// dearest part of it, while its text rarely changes.
const CopyableText = memo(function CopyableText({ value, rows }: { value: string; rows?: number }) {
  return (
    <Typography.Paragraph copyable={{ text: value }} ellipsis={rows ? { rows } : false} style={{ margin: 0 }}>
      {value}
    </Typography.Paragraph>
  );
});

const copyable = (value: string, rows?: number) => <CopyableText value={value} rows={rows} />;

const Address = memo(CopyableAddress);

/** The search source: a channel tag when the source names a known channel, else the text alone. */
export const SearchSourceCell = memo(function SearchSourceCell({
  source,
  sourceCode,
  searchEngine,
}: Record<string, string | undefined>) {
  const shown = source || searchEngine || '-';
  const channel = resolveChannel(sourceCode || source || searchEngine, { fallback: 'unknown' });
  if (channel === 'unknown') return <>{shown}</>;
  return <ChannelTag channel={channel} text={shown} />;
});

/** The profile tab's rows, in their order; a row whose value is empty is left out unless always shown. */
export function profileRows(
  profile: DodavaviProfile,
  conversation: ConversationItem | undefined,
  presenceLabel: string,
  lastSeen: ReactNode,
): ProfileRow[] {
  const rows: (ProfileRow | false | undefined)[] = [];
  const text = (label: string, value: string | undefined, lines?: number) =>
    value ? { label, value: copyable(value, lines) } : undefined;
  const channel = profileChannel(profile, conversation);
  const source = conversation?.channelAccountName || profile.source;
  const promotion = profile.promotion ?? {};
  const promotionKeyword = promotion[PROMOTION_KEYWORD];
  rows.push(
    text('邮箱', profile.email),
    text('手机', profile.phone),
    text('微信', profile.wechat),
    channel ? { label: '渠道', value: <ChannelTag channel={channel} /> } : undefined,
    text('来源', source),
    text('来源码', promotion.promotionSourceCode),
    text('来源类型', profile.sourceType),
    profile.status ? { label: '访客状态', value: copyable(presenceLabel) } : undefined,
    { label: '地区', value: copyable(profile.city || '未知地区') },
    text('首次进线', profile.registerAt),
    profile.lastSeen ? { label: '最近活跃', value: lastSeen } : undefined,
    profile.totalConversations !== undefined
      ? { label: '历史会话', value: copyable(`${profile.totalConversations} 次`) }
      : undefined,
    profile.currentPage ? { label: '当前页', value: <Address value={profile.currentPage} /> } : undefined,
    text('页面标题', profile.pageTitle, 2),
    { label: 'SEO关键词', value: copyable(profile.seoKeywords?.join('、') || '-', 2) },
    {
      label: '搜索来源',
      value: (
        <SearchSourceCell
          source={profile.sourcePlatform}
          sourceCode={profile.sourcePlatformCode}
          searchEngine={profile.searchEngine}
        />
      ),
    },
    {
      label: promotionKeyword ? '投放关键词' : '进站关键词',
      value: copyable(promotionKeyword || profile.entryKeyword || '-'),
    },
    ...promotionFieldLabels.map(([key, label]) => text(label, promotion[key])),
    text('点击ID', profile.clickId, 2),
    profile.referrer && !isSameAddress(profile.referrer, profile.currentPage)
      ? { label: '来路页面', value: <Address value={profile.referrer} /> }
      : undefined,
  );
  return rows.filter((row): row is ProfileRow => Boolean(row));
}
