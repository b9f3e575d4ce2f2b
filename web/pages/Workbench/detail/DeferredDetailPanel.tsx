import { useDeferredValue, useMemo } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { actRefusal } from '../actions/guards';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { DodavaviProfile } from '../profile/profileTypes';
import { canReplyToConversation, replyGateInputs } from '../replyGates/replyGate';
import { DetailPanel, type DetailPanelProps } from './DetailPanel';
import styles from './DetailPanel.module.css';

type DrawnFields = 'dodavavi' | 'conversation' | 'vip' | 'onCreateTicket' | 'replyDisabled';

interface DeferredDetailPanelProps extends Omit<DetailPanelProps, DrawnFields> {
  profile: DodavaviProfile | undefined;
  conversation: ConversationItem | undefined;
  /** Whether the agent may create tickets at all, and how the dialog opens (a stable handler). */
  tickets: { permitted: boolean; open(): void };
  tab: WorkbenchTab;
  presenceNow: number;
  agent: AgentProfile | null;
}

/**
 * The detail panel of the selected conversation. At a switch it follows in a render of its own,
 * which yields to the browser, so the list, the thread and the composer paint first and no long
 * task holds them. That render starts here, where the deferred value is read: only the panel draws
 * again for it, not the workbench around it. Until then the panel still shows the conversation
 * before the switch and takes no clicks, as its actions already act on the one switched to; the
 * frame around it says so, so that the panel itself does not draw for it.
 */
export function DeferredDetailPanel(props: DeferredDetailPanelProps) {
  const { profile, conversation, tickets, tab, presenceNow, agent, ...panel } = props;
  const drawn = useDeferredValue(useMemo(() => ({ profile, conversation }), [profile, conversation]));
  const ticketsEnabled =
    tickets.permitted && drawn.conversation ? !actRefusal(drawn.conversation, tab, presenceNow) : undefined;
  const onCreateTicket = useMemo(
    () => (ticketsEnabled === undefined ? undefined : { enabled: ticketsEnabled, open: tickets.open }),
    [ticketsEnabled, tickets.open],
  );
  const settling = drawn.conversation?.id !== conversation?.id;
  return (
    <div className={settling ? `${styles.panelFrame} ${styles.panelSettling}` : styles.panelFrame} aria-busy={settling}>
      <DetailPanel
        {...panel}
        dodavavi={drawn.profile}
        conversation={drawn.conversation}
        vip={(drawn.conversation?.vip ?? false) === true}
        onCreateTicket={onCreateTicket}
        replyDisabled={!drawn.conversation || !canReplyToConversation(replyGateInputs(drawn.conversation, agent ?? {}))}
      />
    </div>
  );
}
