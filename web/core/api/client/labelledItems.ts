import type { AnyRecord } from '../../records/readers';

/** A detail line built from a record and an ordered label table. */
export interface LabelledItem {
  label: string;
  value: string;
}

export type LabelTable = readonly (readonly [field: string, label: string])[];

export const VISITOR_DETAIL_LABELS: LabelTable = [
  ['name', '访客'],
  ['email', '邮箱'],
  ['phone', '电话'],
  ['wechat', '微信'],
  ['source', '来源'],
  ['currentPage', '当前页面'],
  ['city', '城市'],
  ['device', '设备'],
  ['remark', '备注'],
];

export const CUSTOMER_CONTACT_LABELS: LabelTable = [
  ['email', '邮箱'],
  ['phone', '电话'],
  ['wechat', '微信'],
  ['name', '客户'],
  ['company', '公司'],
];

/** The table's fields that hold a value, in the table's order; absent, null and "" are left out. */
export function toLabelledItems(record: AnyRecord, table: LabelTable): LabelledItem[] {
  return table
    .filter(([field]) => record[field] !== undefined && record[field] !== null && record[field] !== '')
    .map(([field, label]) => ({ label, value: String(record[field]) }));
}
