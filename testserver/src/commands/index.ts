import type { Agent } from '../data/types';
import type { Reply } from '../envelope';
import type { ServerState } from '../state';
import { answer, type Fields } from '../routes/access';
import { setOwnStatus } from '../routes/agents';
import { claim, close, inviteRating, markRead, markUnread, transfer } from '../routes/conversationActions';
import { listConversations, replyState } from '../routes/conversations';
import { recallMessage, retryMessage, sendMessage } from '../routes/messages';
import { onlineVisitors, visitorPresence } from '../routes/visitors';
import { badgeCounts, workbenchSnapshot } from '../routes/workbench';
import { ok } from '../envelope';

/** What a command sees: the data, the connection's agent (and device), the frame's conversation and payload. */
export interface CommandContext {
  state: ServerState;
  agent: Agent;
  conversationId?: string;
  payload: Fields;
  /** The device the socket connected with; "agent.status.set" sets that client's status. */
  deviceId?: string;
}

/**
 * A command answers as its REST twin does: an envelope reply whose data is the command's
 * result, or a failure (status, message, code) for an "error" frame.
 */
export type CommandHandler = (context: CommandContext) => Reply;

const conversationOf = (context: CommandContext) => context.conversationId ?? '';
const messageOf = (context: CommandContext) =>
  typeof context.payload.messageId === 'string' ? context.payload.messageId : '';

function handler(run: (context: CommandContext) => Reply): CommandHandler {
  return (context) => answer(() => run(context));
}

export const commandHandlers: Record<string, CommandHandler> = {
  'workbench.snapshot': handler((context) => ok(workbenchSnapshot(context), '工作台数据已加载')),
  'workbench.badges': handler((context) => ok(badgeCounts(context), '角标已更新')),
  'conversations.list': handler((context) => listConversations(context, context.payload)),
  'conversation.reply_state': handler((context) => replyState(context, conversationOf(context))),
  'visitors.online': handler((context) => onlineVisitors(context, context.payload)),
  'visitor.presence': handler((context) => visitorPresence(context, context.payload)),
  'message.send': handler((context) => sendMessage(context, conversationOf(context), context.payload)),
  'agent.status.set': handler((context) => {
    const desktop = context.agent.clients.find((client) => client.clientType === 'desktop');
    return setOwnStatus(context, context.payload, context.deviceId || desktop?.deviceId || 'desktop-unknown');
  }),
  'conversation.read': handler((context) => markRead(context, conversationOf(context))),
  'conversation.unread': handler((context) => markUnread(context, conversationOf(context))),
  'conversation.claim': handler((context) => claim(context, conversationOf(context))),
  'conversation.close': handler((context) => close(context, conversationOf(context), context.payload)),
  'conversation.transfer': handler((context) => transfer(context, conversationOf(context), context.payload)),
  'conversation.rating': handler((context) => inviteRating(context, conversationOf(context), context.payload)),
  'message.recall': handler((context) => recallMessage(context, conversationOf(context), messageOf(context))),
  'message.retry': handler((context) => retryMessage(context, conversationOf(context), messageOf(context))),
};

export { setFrameSender, type FrameSender, type ServerFrame } from './broadcast';
