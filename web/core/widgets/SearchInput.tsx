import { SearchOutlined } from '@ant-design/icons';
import { Input, type InputProps } from 'antd';

export interface SearchInputProps extends InputProps {
  width?: number | string;
}

export function SearchInput({ width = 240, style, ...rest }: SearchInputProps) {
  return (
    <Input allowClear prefix={<SearchOutlined style={{ color: '#98a2b3' }} />} {...rest} style={{ width, ...style }} />
  );
}
