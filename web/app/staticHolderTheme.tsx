import { ConfigProvider } from 'antd';
import type { ReactNode } from 'react';
import { StoreRegistryProvider, useStore } from '../core/stores';
import { CHINESE_TEXTS } from '../core/widgets/chineseTexts';
import { pageStoreRegistry } from './stores';

function StaticHolderTheme({ children }: { children: ReactNode }) {
  const { currentStyle } = useStore('appearance');
  return (
    <ConfigProvider {...CHINESE_TEXTS} theme={currentStyle.antdTheme}>
      {children}
    </ConfigProvider>
  );
}

/**
 * antd's static message, notification and modal render in a root of their own, outside the
 * page's providers; this hands them the agent's current style and colour and the Chinese texts.
 * It runs as the statics first load (main.tsx hands it to core/widgets/antdStatics).
 */
export function installStaticHolderTheme(): void {
  ConfigProvider.config({
    holderRender: (children) => (
      <StoreRegistryProvider registry={pageStoreRegistry()}>
        <StaticHolderTheme>{children}</StaticHolderTheme>
      </StoreRegistryProvider>
    ),
  });
}
