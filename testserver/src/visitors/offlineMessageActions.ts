import { badRequest } from '../envelope';
import type { OfflineMessage } from '../data/types';
import type { ServerState } from '../state';
import { found, newId, stamp } from '../routes/access';
import { announceOfflineMessage } from '../routes/ticketFrames';

export interface LeftMessageInput {
  /** An existing visitor of the merchant; without one the message comes from a new visitor. */
  visitorId?: string;
  name?: string;
  phone?: string;
  email?: string;
  channel?: string;
  content: string;
  merchantId?: string;
}

/**
 * A visitor leaves a message through the widget's form, as the widget offers while no agent is
 * online: stored unread and unowned, and sent as "offline.message.new" to the merchant's agents.
 */
export function visitorLeavesMessage(state: ServerState, input: LeftMessageInput): OfflineMessage {
  const content = input.content.trim();
  if (!content) throw badRequest('留言内容不能为空', 'EMPTY_MESSAGE');
  const visitor = input.visitorId
    ? found(
        state.data.visitors.find((candidate) => candidate.id === input.visitorId),
        '访客',
      )
    : undefined;
  const merchantId = visitor?.merchantId ?? input.merchantId ?? state.data.merchants[0]?.id ?? '';
  const name = input.name ?? visitor?.name ?? '';
  const message: OfflineMessage = {
    id: newId(state, 'om'),
    merchantId,
    visitorId: visitor?.id ?? '',
    visitorName: name,
    channel: input.channel ?? visitor?.channel ?? 'web',
    content,
    phone: input.phone ?? '',
    email: input.email ?? '',
    wechat: '',
    formValues: { name, phone: input.phone ?? '', email: input.email ?? '' },
    status: 'unread',
    handledByAgentId: '',
    replyContent: '',
    createdAt: stamp(state),
  };
  state.data.offlineMessages.push(message);
  announceOfflineMessage(state, message);
  return message;
}
