import type { BuiltClient } from './builtClient';

/** A new visitor whose conversation is already agent02's (before the agent signs in, say). */
export async function conversationOfAgent02(client: BuiltClient, name: string) {
  const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name });
  await client.control(`conversations/${arrived.id}/assign`, { agentId: 'a-1002' });
  return arrived;
}
