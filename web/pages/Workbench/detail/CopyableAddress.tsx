import { CheckOutlined, CopyOutlined } from '@ant-design/icons';
import { Button, message, Typography } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { displayAddress } from './displayAddress';

const COPIED_MS = 3000;

/** An address in its display form, with a button that copies the full address. */
export function CopyableAddress({ value }: { value?: string }) {
  const full = (value ?? '').trim();
  const [state, setState] = useState<'idle' | 'copying' | 'copied'>('idle');
  const generation = useRef(0);
  useEffect(() => {
    generation.current += 1;
    setState('idle');
    return () => {
      generation.current += 1;
    };
  }, [full]);
  if (!full) return null;
  const copy = async () => {
    if (state === 'copying') return;
    const mine = ++generation.current;
    setState('copying');
    try {
      await navigator.clipboard.writeText(full);
      if (mine !== generation.current) return;
      setState('copied');
      window.setTimeout(() => mine === generation.current && setState('idle'), COPIED_MS);
    } catch {
      if (mine !== generation.current) return;
      setState('idle');
      void message.error('地址复制失败，请稍后重试');
    }
  };
  const label = state === 'copied' ? '地址已复制' : '复制完整地址';
  return (
    <span style={{ display: 'flex', alignItems: 'flex-start', gap: 4, minWidth: 0 }}>
      {/* As wide as the address, so the button stays beside it. */}
      <Typography.Paragraph title={full} ellipsis={{ rows: 2 }} style={{ margin: 0, flex: '0 1 auto', minWidth: 0 }}>
        {displayAddress(full)}
      </Typography.Paragraph>
      <Button
        type="text"
        size="small"
        aria-label={label}
        title={label}
        style={{ width: 24, height: 24, flex: 'none' }}
        loading={state === 'copying'}
        icon={state === 'copied' ? <CheckOutlined /> : <CopyOutlined />}
        // The copy shows its own outcome on the button or in a toast.
        onClick={() => void copy()}
      />
    </span>
  );
}
