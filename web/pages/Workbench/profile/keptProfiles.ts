import type { ProfileMemo } from './profileMemo';
import type { DodavaviProfile } from './profileTypes';

export type ProfileChange = (profile: DodavaviProfile) => DodavaviProfile | undefined;

/**
 * The profiles the workbench keeps while its page is mounted: the loaded ones by profile key and
 * the memo. They live with the store, so realtime frames reach them with the detail panel closed.
 */
export class KeptProfiles {
  readonly loaded = new Map<string, DodavaviProfile>();
  readonly memo: ProfileMemo = new Map();
  private readonly shownWatchers = new Set<(change: ProfileChange) => void>();

  /** Every loaded profile the change answers for takes the answer; so does the shown one. */
  update(change: ProfileChange): void {
    for (const [key, profile] of this.loaded) {
      const next = change(profile);
      if (next) this.loaded.set(key, next);
    }
    for (const watcher of this.shownWatchers) watcher(change);
  }

  /** The holder of the shown profile hears of every update. */
  watchShown(watcher: (change: ProfileChange) => void): () => void {
    this.shownWatchers.add(watcher);
    return () => this.shownWatchers.delete(watcher);
  }

  clear(): void {
    this.loaded.clear();
    this.memo.clear();
  }
}
