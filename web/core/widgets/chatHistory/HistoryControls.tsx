import { SearchOutlined } from '@ant-design/icons';
import { Input, Segmented, Select } from 'antd';
import { useEffect, useState, type MutableRefObject } from 'react';
import type { HistoryFilter, HistoryRange } from './historyTypes';

const TYPE_OPTIONS: { label: string; value: HistoryFilter }[] = [
  { label: '全部', value: 'all' },
  { label: '文字', value: 'text' },
  { label: '图片', value: 'image' },
  { label: '语音', value: 'voice' },
  { label: '视频', value: 'video' },
  { label: '文件', value: 'file' },
  { label: '链接', value: 'link' },
];
const RANGE_OPTIONS: { label: string; value: HistoryRange }[] = [
  { label: '全部时间', value: 'all' },
  { label: '今天', value: 'today' },
  { label: '近 7 天', value: 'week' },
  { label: '近 30 天', value: 'month' },
];

export interface HistoryControlsProps {
  title: string;
  page: number;
  count: number;
  keyword: string;
  filter: HistoryFilter;
  range: HistoryRange;
  /** The search box, focused when the drawer has opened. */
  searchRef: MutableRefObject<HTMLInputElement | null>;
  onSearch(text: string): void;
  onFilterChange(filter: HistoryFilter): void;
  onRangeChange(range: HistoryRange): void;
}

/** The drawer's head: whose history, which page, and the search, time and type narrowing. */
export function HistoryControls(props: HistoryControlsProps) {
  const { keyword, searchRef } = props;
  // What is typed stays in the box until it is searched; a new search from the host replaces it.
  const [text, setText] = useState(keyword);
  useEffect(() => setText(keyword), [keyword]);
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <strong>{props.title}</strong>
      <span>{`第 ${props.page} 页，当前 ${props.count} 条`}</span>
      <Input.Search
        ref={(element) => {
          searchRef.current = element?.input ?? null;
        }}
        allowClear
        prefix={<SearchOutlined />}
        placeholder="搜索聊天内容、语音、文件名、链接"
        enterButton="搜索"
        value={text}
        onChange={(event) => setText(event.target.value)}
        // Also called, with the empty text, when the box is cleared.
        onSearch={(value) => props.onSearch(value)}
      />
      <Select value={props.range} options={RANGE_OPTIONS} onChange={props.onRangeChange} />
      <Segmented
        className="agent-filter-segmented"
        value={props.filter}
        options={TYPE_OPTIONS}
        onChange={(value) => props.onFilterChange(value as HistoryFilter)}
      />
    </div>
  );
}
