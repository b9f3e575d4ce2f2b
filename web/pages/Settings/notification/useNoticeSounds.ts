import { App } from 'antd';
import { useRef, useState } from 'react';
import type { NoticeSoundKind } from '../../../core/desktopPort/bridgeTypes';
import { failureMessage, type ExclusiveRun } from '../../../core/widgets';
import {
  previewNoticeSoundFile,
  readCustomNoticeSoundNames,
  readNoticeSoundSelections,
  saveCustomNoticeSound,
  setNoticeSoundSelection,
  testNoticeSound,
  validateNoticeSoundFile,
} from '../../../notify';
import {
  chooseSelection,
  commitStep,
  pendingSoundsFrom,
  pickCustomFile,
  shownSelection,
  type PendingSounds,
} from './model/pendingSounds';

const storedSounds = () => pendingSoundsFrom(readNoticeSoundSelections(), readCustomNoticeSoundNames());

/** Stores the changed kinds in the order they were changed; the first failure stops the rest. */
async function commitSounds(pending: PendingSounds): Promise<void> {
  for (const kind of pending.changed) {
    const step = commitStep(pending, kind);
    if (step.file) {
      const { selectionError } = await saveCustomNoticeSound(kind, step.file);
      if (selectionError) throw new Error(selectionError);
    }
    setNoticeSoundSelection(kind, step.selection);
  }
}

/** The three notice sounds as chosen but not yet saved: choosing, checking a file, playing. */
export function useNoticeSounds({ run, running, mounted }: ExclusiveRun) {
  const { message } = App.useApp();
  const [pending, setPending] = useState(storedSounds);
  const pendingRef = useRef(pending);
  pendingRef.current = pending;
  const [checkingKind, setCheckingKind] = useState<NoticeSoundKind>();
  const [playingKind, setPlayingKind] = useState<NoticeSoundKind>();

  const choose = (kind: NoticeSoundKind, selection: string) => {
    if (running()) return;
    try {
      setPending(chooseSelection(pendingRef.current, kind, selection));
    } catch (error) {
      void message.error(failureMessage(error, '不支持的提示音选项'));
    }
  };

  // The check shows its own failure.
  const pickFile = (kind: NoticeSoundKind, file: File) =>
    void run(
      (on) => setCheckingKind(on ? kind : undefined),
      async () => {
        try {
          await validateNoticeSoundFile(file);
          if (mounted.current) setPending((current) => pickCustomFile(current, kind, file));
        } catch (error) {
          void message.error(failureMessage(error, '提示音上传失败'));
        }
      },
    );

  // The playing shows its own failure.
  const play = (kind: NoticeSoundKind) =>
    void run(
      (on) => setPlayingKind(on ? kind : undefined),
      async () => {
        const current = pendingRef.current;
        const selection = shownSelection(current, kind);
        const file = current.files[kind];
        try {
          if (selection === 'custom' && file) await previewNoticeSoundFile(file);
          else await testNoticeSound(kind, selection);
        } catch (error) {
          void message.error(failureMessage(error, '提示音播放失败'));
        }
      },
    );

  return {
    pending,
    checkingKind,
    playingKind,
    /** A file check or a play runs. */
    working: checkingKind !== undefined || playingKind !== undefined,
    choose,
    pickFile,
    play,
    /** Stores the changed sounds on this device. */
    commit: () => commitSounds(pendingRef.current),
    /** Shows the sounds as stored, after a save. */
    showStored: () => setPending(storedSounds()),
  };
}

export type NoticeSounds = ReturnType<typeof useNoticeSounds>;
