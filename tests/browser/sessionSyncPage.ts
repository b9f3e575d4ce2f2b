// The page of the two-window session test: the web client's session store and realtime
// connection, nothing else.
import { agentSocket } from '../../web/core/realtime/agentSocket';
import { createSessionStore } from '../../web/core/session';

export const session = createSessionStore();
export const socket = agentSocket;
