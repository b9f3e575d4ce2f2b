import { describe, expect, it } from 'vitest';
import { renderInto } from '../../../core/widgets/testing/renderInto';
import { conversationCamel, NOW } from '../model/fixtures';
import { normalizeConversation } from '../model/normalizeConversation';
import type { ChatHeaderActions } from './ChatHeader';
import { useChatHeaderActions, type HeaderActionInput } from './chatHeaderActions';

const selected = normalizeConversation(conversationCamel, undefined, NOW);
const inputWith = (archiveSaving: boolean) =>
  ({
    selected,
    tab: 'mine',
    agentId: 'agent-7',
    actions: {},
    flags: { archiveSaving },
    dialogs: {},
    detail: { ticketCreatePermitted: true },
    blockStatus: () => () => undefined,
  }) as unknown as HeaderActionInput;

describe('useChatHeaderActions', () => {
  it('keeps its object while the permissions stay, so the header is not drawn again for the page', () => {
    const seen: (ChatHeaderActions | undefined)[] = [];
    function Probe({ input }: { input: HeaderActionInput }) {
      seen.push(useChatHeaderActions(input));
      return null;
    }
    const rendered = renderInto(<Probe input={inputWith(false)} />);
    rendered.rerender(<Probe input={inputWith(false)} />);
    rendered.rerender(<Probe input={inputWith(true)} />);
    rendered.unmount();
    expect(seen[1]).toBe(seen[0]);
    expect(seen[2]).not.toBe(seen[1]);
    expect([seen[1]?.archiveSaving, seen[2]?.archiveSaving]).toEqual([false, true]);
    expect(seen[2]?.onClose).toBe(seen[0]?.onClose);
  });
});
