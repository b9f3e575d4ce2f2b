import { sendFrame } from '../commands/broadcast';
import type { ServerState } from '../state';
import { stamp, type Fields } from './access';
import { merchantAgents } from './conversationFrames';
import { workbenchStats } from './workbench';

function statsByMerchant(state: ServerState): Map<string, Fields> {
  const firstAgents = new Map(state.data.agents.map((agent) => [agent.merchantId, agent]));
  return new Map([...firstAgents].map(([merchantId, agent]) => [merchantId, workbenchStats({ state, agent })]));
}

/**
 * "stats.update" follows the data set: after a change, each merchant whose figures moved
 * (visitors online, queue, conversations, agents online) sends its agents the new figures.
 * The figures at creation count as known (the agents read them with the bootstrap).
 * Returns the check to run after every change.
 */
export function statsAnnouncer(state: ServerState): () => void {
  const known = new Map([...statsByMerchant(state)].map(([merchantId, stats]) => [merchantId, JSON.stringify(stats)]));
  return () => {
    for (const [merchantId, stats] of statsByMerchant(state)) {
      const text = JSON.stringify(stats);
      if (known.get(merchantId) === text) continue;
      known.set(merchantId, text);
      sendFrame(merchantAgents(state, merchantId), { type: 'stats.update', data: stats, emittedAt: stamp(state) });
    }
  };
}
