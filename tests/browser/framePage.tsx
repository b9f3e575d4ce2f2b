// The page of the title-bar frame tests: the desktop boot, the frame around a page with or without
// a header that carries the drag region, the appearance writer and antd notifications.
import '../../web/desktop/boot';
import { notification } from 'antd';
import { createRoot } from 'react-dom/client';
import { createAppearanceWriter } from '../../web/core/appearance/applyAppearance';
import type { StyleKey } from '../../web/core/appearance/appearanceStyles';
import { rootContainer } from '../../web/desktop/frame';

function Page({ header }: { header: boolean }) {
  return (
    <div style={{ height: '100%', background: 'var(--agent-bg-mid, #fff)' }}>
      {header ? (
        <header
          data-nimbrel-drag-region=""
          style={{ height: 48, background: 'var(--agent-windows-titlebar-gradient, #e8eefc)', color: '#fff' }}
        >
          <span style={{ lineHeight: '48px', paddingLeft: 16 }}>Velmora客服</span>
        </header>
      ) : (
        <div data-nimbrel-drag-region="" style={{ height: 48 }} />
      )}
      <p className="copyableText" style={{ padding: 16 }}>
        页面内容
      </p>
    </div>
  );
}

const root = createRoot(document.getElementById('root')!);
const appearance = createAppearanceWriter();

export function render(header: boolean): void {
  root.render(rootContainer(<Page header={header} />));
}

export function applyStyle(key: StyleKey, primary: string): void {
  appearance.apply(key, primary);
}

export function notify(): void {
  notification.open({ message: '新消息', description: '访客发来一条消息', placement: 'topRight', duration: 0 });
}
