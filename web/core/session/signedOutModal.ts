import { AUTH_EXPIRED_MESSAGE } from '../api/apiError';
import { loadAntdStatics } from '../widgets/antdStatics';

const SQUEEZED_OUT = ['其他设备登录', '其他地方登录', '挤下线', '当前设备已下线'];
const ADMIN_SIGN_OUT = '账号已被管理员强制下线，请重新登录';

export function signedOutModalTitle(message: string): string {
  if (SQUEEZED_OUT.some((part) => message.includes(part))) return '当前账号已被挤下线';
  if (message === ADMIN_SIGN_OUT || message.includes('强制下线')) return '当前账号已被强制下线';
  return '登录状态已失效';
}

/** The one notice of a forced sign-out; the page is already on the login route. */
export function showSignedOutModal(message: string = AUTH_EXPIRED_MESSAGE): void {
  // Without the dialogs' code the notice is not shown; the login page stands on its own.
  loadAntdStatics()
    .then(({ Modal }) => {
      Modal.destroyAll();
      Modal.warning({ title: signedOutModalTitle(message), content: message, okText: '重新登录' });
    })
    .catch(() => undefined);
}
