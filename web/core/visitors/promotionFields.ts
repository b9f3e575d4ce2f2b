/** The promotion (advertising) fields a visitor's traffic may carry, in display order. */
export const promotionFieldLabels: readonly (readonly [key: string, label: string])[] = [
  ['promotionSourceCode', '推广来源'],
  ['promotionMedium', '推广媒介'],
  ['utmContent', '推广内容'],
  ['campaignName', '推广计划'],
  ['campaignId', '计划 ID'],
  ['adGroupName', '推广单元'],
  ['adGroupId', '单元 ID'],
  ['creativeId', '广告/创意 ID'],
  ['creativeName', '创意名称'],
  ['adName', '广告名称'],
  ['promotionId', '推广 ID'],
  ['promotionName', '推广名称'],
  ['projectId', '项目 ID'],
  ['projectName', '项目名称'],
  ['keywordId', '关键词 ID'],
  ['searchTerm', '搜索词'],
  ['adPosition', '广告位置'],
  ['placement', '投放版位'],
  ['adNetwork', '广告网络'],
  ['matchType', '匹配方式（原值）'],
  ['trafficDevice', '投放设备（原值）'],
  ['audienceId', '人群 ID'],
  ['audienceName', '人群名称'],
  ['dynamicCreative', '动态创意（原值）'],
  ['expansionFlag', '扩量标记（原值）'],
  ['promotionAccountId', '推广账户 ID'],
  ['creativeType', '创意类型（原值）'],
];

/** Read with the others, shown in a row of its own. */
export const PROMOTION_KEYWORD = 'promotionKeyword';

const ALIASES: Readonly<Record<string, readonly string[]>> = {
  campaignName: ['campaignName', 'promotionPlan', 'plan'],
  adGroupName: ['adGroupName', 'promotionUnit', 'unit'],
  promotionKeyword: ['promotionKeyword', 'keyword', 'utmTerm'],
  adPosition: ['adPosition', 'e_adposition'],
};

const MAX_VALUE_LENGTH = 1024;
// Unfilled template placeholders ("{keyword}", "%7Bkeyword%7D") and broken text are no values.
const UNUSABLE = /[{}\u0000-\u001f\u007f\ufffd]|%7[bd]/i;

function usableValue(value: unknown): string | undefined {
  if (typeof value !== 'string' && !(typeof value === 'number' && Number.isFinite(value))) return undefined;
  const text = String(value).trim();
  if (!text || Array.from(text).length > MAX_VALUE_LENGTH || UNUSABLE.test(text)) return undefined;
  return text;
}

/** The promotion fields found by the reader, trimmed; unusable values are left out. */
export function readPromotionFields(
  reader: (key: string, aliases: readonly string[]) => unknown,
): Record<string, string> {
  const fields: Record<string, string> = {};
  for (const key of [...promotionFieldLabels.map(([name]) => name), PROMOTION_KEYWORD]) {
    const value = usableValue(reader(key, ALIASES[key] ?? [key]));
    if (value !== undefined) fields[key] = value;
  }
  return fields;
}
