import { ConfigProvider } from 'antd';
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { createPublisher } from '../../../core/stores/externalStore';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { conversationCamel, NOW } from '../model/fixtures';
import { normalizeConversation } from '../model/normalizeConversation';
import { ChatHeader, type ChatHeaderActions } from './ChatHeader';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
});

const conversation = (id: string) => normalizeConversation({ ...conversationCamel, id }, undefined, NOW);

const none = () => undefined;
const actions: ChatHeaderActions = {
  canArchiveConversation: false,
  canCreateTicket: false,
  canTagConversation: true,
  canTransferConversation: true,
  canViewVisitorTrail: true,
  canManageNotes: true,
  tagSaving: false,
  archiveSaving: false,
  onClose: none,
  onArchive: none,
  onClaim: none,
  onTag: none,
  onTransfer: none,
  onInviteRating: none,
  onBlock: none,
  onUnblock: none,
  onCreateTicket: none,
  onViewTrail: none,
  onRemark: none,
};

/** The header's "更多操作" menu as the page shows it: its items, when it is open. */
const openMenuItems = () =>
  [...document.querySelectorAll('.ant-dropdown:not(.ant-dropdown-hidden) [role="menuitem"]')].map(
    (item) => item.textContent,
  );

describe('ChatHeader', () => {
  it('closes its open menu when another conversation is shown, and keeps it closed on the way back', () => {
    const clock = createPublisher(NOW);
    const view = (id: string) => (
      // No motion: a closed menu is hidden at once.
      <ConfigProvider theme={{ token: { motion: false } }}>
        <ChatHeader
          conversation={conversation(id)}
          readOnly={false}
          replyOnly={false}
          interactionPending={false}
          canReplyToVisitor
          presenceNow={NOW}
          messageCount={3}
          presenceClock={clock}
          actions={actions}
        />
      </ConfigProvider>
    );
    rendered = renderInto(view('c-1'));
    const more = rendered.container.querySelector<HTMLButtonElement>('button[aria-label="更多操作"]');
    act(() => more?.click());
    expect(openMenuItems()).toContain('查看访客轨迹');

    // A notice's click opens another conversation while the menu is open.
    rendered.rerender(view('c-2'));
    expect(openMenuItems()).toEqual([]);
    rendered.rerender(view('c-1'));
    expect(openMenuItems()).toEqual([]);
  });
});
