import { memo } from 'react';
import { useStore } from '../../core/stores';
import { Figures, TopBar, type TopBarProps } from './TopBar';
import { ownActiveConversations } from './shellHooks';

export interface LiveTopBarProps extends Omit<TopBarProps, 'figures'> {
  agentId: string;
}

/**
 * The figures from the presence store: the connection's latency changes with every heartbeat,
 * and only they render for it, not the bar's buttons and the shell and page around them.
 */
function LiveFigures({ agentId }: { agentId: string }) {
  const presence = useStore('presence');
  return (
    <Figures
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

/** The top bar with its live figures; memoised, as the shell draws again at each change of the address. */
export const LiveTopBar = memo(function LiveTopBar({ agentId, ...props }: LiveTopBarProps) {
  return <TopBar {...props} figures={<LiveFigures agentId={agentId} />} />;
});
