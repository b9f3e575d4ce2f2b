import { useStore } from '../../core/stores';
import { ownActiveConversations } from './shellHooks';
import { TopBar, type TopBarProps } from './TopBar';

export interface LiveTopBarProps extends Omit<TopBarProps, 'figures'> {
  agentId: string | undefined;
}

/**
 * The top bar with the live figures, read here: a burst of presence and stats frames re-renders
 * the bar alone, not the shell with the page in it.
 */
export function LiveTopBar({ agentId, ...props }: LiveTopBarProps) {
  const { connected, latencyMs, stats, agents } = useStore('presence');
  return (
    <TopBar
      {...props}
      figures={{
        connected,
        latencyMs,
        visitors: stats.visitors,
        myConversations: ownActiveConversations(agents, agentId),
        queue: stats.queue,
        onlineAgents: stats.onlineAgents,
        totalAgents: stats.totalAgents,
      }}
    />
  );
}
