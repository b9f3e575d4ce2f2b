import { Tag, type TagProps } from 'antd';
import type { ReactNode } from 'react';

export interface StatusTagProps<K extends string> extends Omit<TagProps, 'color' | 'prefix'> {
  value: K;
  meta: Readonly<Record<K, { color: string; text: string }>>;
  prefix?: ReactNode;
}

/** A borderless tag coloured by its table; callers map their raw values onto the table's keys. */
export function StatusTag<K extends string>({ value, meta, prefix, children, ...rest }: StatusTagProps<K>) {
  const entry = meta[value];
  return (
    <Tag bordered={false} color={entry?.color} {...rest}>
      {prefix}
      <span className="copyableText">{children ?? entry?.text}</span>
    </Tag>
  );
}
