import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../core/api/client';
import type { LabelledItem } from '../../core/api/client/labelledItems';
import { getAuthToken } from '../../core/session/localSession';
import { useAction } from '../../core/widgets';
import { remarkDraft, trailOf } from './model/visitorActions';
import { showRemark, storeRow } from './model/visitorList';
import { mergeRow, type VisitorRow } from './model/visitorRow';
import type { VisitorTimelineEvent } from '../../core/visitors/trailEvents';
import type { CacheListener, VisitorsData } from './useVisitorsData';

export interface VisitorDetail {
  visitor: VisitorRow | undefined;
  open: boolean;
  items: LabelledItem[];
  trail: VisitorTimelineEvent[];
  remark: string;
  setRemark: (text: string) => void;
  openVisitor: (row: VisitorRow) => void;
  close: () => void;
  saveRemark: () => void;
  /** Keeps the shown visitor in step with the list's cache. */
  syncFromCache: CacheListener;
}

/** The drawer: the latest opened visitor's profile wins; a closed drawer takes no late answer. */
export function useVisitorDetail({ stateRef, commit }: Pick<VisitorsData, 'stateRef' | 'commit'>): VisitorDetail {
  const { runAction } = useAction();
  const [visitor, setVisitor] = useState<VisitorRow>();
  const [open, setOpen] = useState(false);
  const [items, setItems] = useState<LabelledItem[]>([]);
  const [trail, setTrail] = useState<VisitorTimelineEvent[]>([]);
  const [remark, setRemark] = useState('');
  const sequence = useRef(0);
  const shown = useRef<VisitorRow>();

  const show = useCallback((row: VisitorRow) => {
    shown.current = row;
    setVisitor(row);
  }, []);

  const syncFromCache = useCallback<CacheListener>(
    (cache, changed) => {
      const current = shown.current;
      if (!current || (changed !== 'all' && changed !== current.id)) return;
      const cached = cache.get(current.id);
      if (cached) show(cached);
    },
    [show],
  );

  // Never rejects: without the profile the drawer keeps the row.
  const loadVisitor = useCallback(
    async (row: VisitorRow) => {
      sequence.current += 1;
      const mine = sequence.current;
      const token = getAuthToken();
      show(row);
      setRemark(remarkDraft(row));
      setItems([]);
      setTrail([]);
      setOpen(true);
      try {
        const { data: profile } = await ApiClient.getVisitorProfile(row.id);
        if (mine !== sequence.current || getAuthToken() !== token || !profile) return;
        const now = Date.now();
        const cached = stateRef.current.cache.get(row.id) ?? row;
        const merged = mergeRow(cached, { ...profile, id: row.id }, now);
        commit(storeRow(stateRef.current, merged, now));
        show(merged);
        setItems(Array.isArray(profile.detailItems) ? profile.detailItems : []);
        setTrail(trailOf(profile));
      } catch {
        // Without the profile the drawer keeps the row's own fields and the fallback trail.
      }
    },
    [commit, show, stateRef],
  );
  // Kept across renders: the table is drawn again only when its props change. The table's row
  // may carry an older sighting than the list's own. The load keeps its own failure.
  const openVisitor = useCallback(
    (row: VisitorRow) => void loadVisitor(stateRef.current.list.find((listed) => listed.id === row.id) ?? row),
    [loadVisitor, stateRef],
  );

  const close = useCallback(() => {
    sequence.current += 1;
    setOpen(false);
  }, []);

  const saveRemark = useCallback(async () => {
    const current = shown.current;
    const text = remark.trim();
    if (!current || !text) return;
    const result = await runAction(ApiClient.saveVisitorRemark(current.id, text));
    if (!result) return;
    commit(showRemark(stateRef.current, current.id, text));
    if (shown.current?.id === current.id) show({ ...shown.current, lastAction: text });
  }, [commit, remark, runAction, show, stateRef]);

  useEffect(
    () => () => {
      sequence.current += 1;
    },
    [],
  );

  return {
    visitor,
    open,
    items,
    trail,
    remark,
    setRemark,
    openVisitor,
    close,
    // The runner shows the save's outcome.
    saveRemark: () => void saveRemark(),
    syncFromCache,
  };
}
