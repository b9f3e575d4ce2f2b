import type { LabelledItem } from '../../../core/api/client/labelledItems';
import type { DodavaviProfile } from '../profile/profileTypes';

export type ContactKind = 'email' | 'phone';

export interface ContactDetails {
  name: string;
  email: string;
  phone: string;
  wechat: string;
  company: string;
}

const valueOf = (items: readonly LabelledItem[], ...labels: string[]) =>
  items.find((item) => labels.includes(item.label.trim()) && item.value.trim())?.value.trim() ?? '';

/** The profile's own contact values first; the customer's labelled items fill the gaps. */
export function contactDetails(profile: DodavaviProfile, items: readonly LabelledItem[] = []): ContactDetails {
  return {
    name: profile.name || valueOf(items, '客户', '访客'),
    email: profile.email || valueOf(items, '邮箱'),
    phone: profile.phone || valueOf(items, '电话', '手机'),
    wechat: profile.wechat || valueOf(items, '微信'),
    company: profile.company || valueOf(items, '公司'),
  };
}

/** The card's rows in the order the kind asks for; empty rows are left out. */
export function contactRows(kind: ContactKind, details: ContactDetails): [string, string][] {
  const rows: [string, string][] = [
    ['访客', details.name || '访客'],
    ...((kind === 'email'
      ? [
          ['邮箱', details.email],
          ['电话', details.phone],
        ]
      : [
          ['电话', details.phone],
          ['邮箱', details.email],
        ]) as [string, string][]),
    ['微信', details.wechat],
    ['公司', details.company],
  ];
  return rows.filter(([, value]) => value);
}

/** The customer record is asked only when the profile lacks the value and names a customer. */
export const needsCustomerContact = (kind: ContactKind, profile: DodavaviProfile, customerId: string | undefined) =>
  Boolean(customerId) && !(kind === 'email' ? profile.email : profile.phone);
