import { Modal } from 'antd';
import { useMemo, useRef, useSyncExternalStore } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { runAction } from '../../../core/widgets/useAction';
import type { WorkbenchStore } from '../store/workbenchStore';
import { newClientRequestId, type ActionsEnv } from './actionEnv';
import { createConversationActions } from './conversationActions';
import { ApiClient } from '../../../core/api/client';

interface ActionsPorts {
  refreshPresence(): void;
  discardDraft?(conversationId: string): void;
}

/** The page's conversation actions, with antd's confirmation dialogs and the common runner. */
export function useConversationActions(store: WorkbenchStore, agent: AgentProfile | null, ports: ActionsPorts) {
  const [modal, modalHolder] = Modal.useModal();
  const live = useRef({ agent, ports, modal });
  live.current = { agent, ports, modal };
  const actions = useMemo(() => {
    const env: ActionsEnv = {
      api: ApiClient,
      actor: () => ({ id: live.current.agent?.id ?? '', status: String(live.current.agent?.status ?? '') }),
      confirm: (dialog) => {
        const lock = (locked: boolean) =>
          instance.update({ keyboard: !locked, cancelButtonProps: { disabled: locked } });
        const onOk = async () => {
          lock(true);
          try {
            return await dialog.onOk();
          } catch (error) {
            // A failure keeps the dialog open, to be tried again or cancelled.
            lock(false);
            throw error;
          }
        };
        const instance = live.current.modal.confirm({
          title: dialog.title,
          content: dialog.content,
          okText: dialog.okText,
          cancelText: '取消',
          okButtonProps: { danger: dialog.danger },
          onOk: dialog.lockedWhileRunning ? onOk : dialog.onOk,
        });
      },
      run: (action, options = {}) =>
        runAction(action, {
          loading: options.loading ?? '处理中...',
          success: options.success,
          throwOnError: options.throwOnError,
        }),
      refreshPresence: () => live.current.ports.refreshPresence(),
      discardDraft: (id) => live.current.ports.discardDraft?.(id),
      newRequestId: () => newClientRequestId(),
    };
    return createConversationActions(store.core, env);
  }, [store]);
  const flags = useSyncExternalStore(actions.subscribe, actions.getSnapshot);
  return { actions, flags, modalHolder };
}
