import { useMemo, useRef, type Dispatch, type SetStateAction } from 'react';
import type { ConversationListProps } from './ConversationList';
import type { RowHandlers } from './ConversationRow';
import type { HeaderActions } from './ListHeader';
import type { ArmedMenu } from './lazyRowMenu';
import type { RowActions } from './rowMenu';
import { togglePin, unpinAll } from '../listView/pins';

const ROW_ACTIONS = [
  'onRename',
  'onMarkUnread',
  'onFlagChange',
  'onBlock',
  'onUnblock',
  'onClose',
  'onArchive',
  'onDeleteRecent',
] as const satisfies readonly (keyof RowActions)[];

/**
 * The rows' and the header's callbacks as stable objects that call the current props, so rows and
 * header re-render only when their own values change.
 */
export function useListHandlers(
  props: ConversationListProps,
  setPins: Dispatch<SetStateAction<string[]>>,
  setArmedMenu: Dispatch<SetStateAction<ArmedMenu | undefined>>,
) {
  const latest = useRef(props);
  latest.current = props;
  const offered = ROW_ACTIONS.map((name) => props[name] !== undefined).join();
  const handlers = useMemo<RowHandlers>(() => {
    const chosen: RowHandlers = {
      onSelect: (id, groupIds) => latest.current.onSelect(id, groupIds),
      onTogglePin: (row) => setPins((current) => togglePin(current, row, latest.current.pinStorageKey)),
      onUnpinAll: (row) => setPins((current) => unpinAll(current, row, latest.current.pinStorageKey)),
      onArmMenu: (key, point) => setArmedMenu({ key, point }),
      onMenuReplayed: () => setArmedMenu((current) => current && { key: current.key }),
    };
    for (const name of ROW_ACTIONS) {
      if (latest.current[name] === undefined) continue;
      (chosen as unknown as Record<string, unknown>)[name] = (...args: unknown[]) =>
        (latest.current[name] as (...values: unknown[]) => void | undefined)?.(...args);
    }
    return chosen;
    // Only which actions are offered changes the object; their current bodies are read through the ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [offered]);

  const headerActions = useMemo<HeaderActions>(
    () => ({
      onTabChange: (value) => latest.current.onTabChange(value),
      onKeywordChange: (value) => latest.current.onKeywordChange(value),
      onUnreadOnlyChange: (value) => latest.current.onUnreadOnlyChange(value),
      onRefresh: () => latest.current.onRefresh(),
    }),
    [],
  );
  return { handlers, headerActions };
}
