import type { ConfigProviderProps } from 'antd';
import zhCN from 'antd/locale/zh_CN';

/**
 * antd's own texts in Chinese, for every provider the client renders antd under (the signed-in
 * layout and the statics' root). A dialog's close button is named "Close" by the dialog library
 * whatever the locale; the modal setting gives it the locale's name instead.
 */
export const CHINESE_TEXTS = {
  locale: zhCN,
  modal: { closable: { 'aria-label': zhCN.global?.close ?? '关闭' } },
} satisfies ConfigProviderProps;
