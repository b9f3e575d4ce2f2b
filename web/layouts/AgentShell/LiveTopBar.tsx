import { useStore } from '../../core/stores';
import { TopBar, type TopBarProps } from './TopBar';
import { ownActiveConversations } from './shellHooks';

export interface LiveTopBarProps extends Omit<TopBarProps, 'figures'> {
  agentId: string;
}

/**
 * The top bar with its live figures from the presence store: the connection's latency changes
 * with every heartbeat, and only this bar renders for it, not the shell and the page around it.
 */
export function LiveTopBar({ agentId, ...props }: LiveTopBarProps) {
  const presence = useStore('presence');
  return (
    <TopBar
      {...props}
      figures={{
        connected: presence.connected,
        latencyMs: presence.latencyMs,
        visitors: presence.stats.visitors,
        myConversations: ownActiveConversations(presence.agents, agentId),
        queue: presence.stats.queue,
        onlineAgents: presence.stats.onlineAgents,
        totalAgents: presence.stats.totalAgents,
      }}
    />
  );
}
