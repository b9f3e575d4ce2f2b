import { ok } from '../envelope';
import type { Router } from '../router';
import { optionalText, requireText, type Fields } from '../routes/access';
import { visitorLeavesMessage } from './offlineMessageActions';

/** Test control: a widget visitor leaves an offline message. */
export function offlineMessageControlRoutes(router: Router): Router {
  return router.add('POST', '/__control/offline-messages', (context) => {
    const body = context.json<Fields>();
    const text = (key: string) => optionalText(body, key) || undefined;
    return ok(
      visitorLeavesMessage(context.state, {
        visitorId: text('visitorId'),
        name: text('name'),
        phone: text('phone'),
        email: text('email'),
        channel: text('channel'),
        content: requireText(body, 'content', '留言内容'),
      }),
    );
  });
}
