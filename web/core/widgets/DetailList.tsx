import { Descriptions } from 'antd';
import type { ReactNode } from 'react';

export interface DetailListItem {
  label: ReactNode;
  value: ReactNode;
  hidden?: boolean;
}

function labelKey(label: ReactNode, index: number): string {
  return typeof label === 'string' || typeof label === 'number' ? String(label) : `item-${index}`;
}

export function DetailList({ items, children }: { items: DetailListItem[]; children?: ReactNode }) {
  return (
    <>
      <Descriptions
        column={1}
        size="small"
        items={items
          .map((item, index) => ({ item, index }))
          .filter(({ item }) => !item.hidden)
          .map(({ item, index }) => ({
            key: labelKey(item.label, index),
            label: item.label,
            children:
              typeof item.value === 'string' || typeof item.value === 'number' ? (
                <span className="copyableText">{item.value}</span>
              ) : (
                item.value
              ),
          }))}
      />
      {children}
    </>
  );
}
