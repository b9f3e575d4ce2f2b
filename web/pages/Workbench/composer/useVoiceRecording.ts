import { useEffect, useRef, useState } from 'react';
import {
  AUTO_STOP_MS,
  CHUNK_MS,
  MAX_RECORDING_MS,
  RECORDING_BITS_PER_SECOND,
  RECORDING_TYPES,
  TICK_MS,
  microphoneErrorText,
  recordingExtension,
  voiceFileError,
} from './voiceRecording';

export type RecorderState = 'idle' | 'requesting' | 'recording';

interface Attempt {
  number: number;
  stream?: MediaStream;
  recorder?: MediaRecorder;
  ticker?: ReturnType<typeof setInterval>;
  chunks: Blob[];
  startedAt: number;
  keep: boolean;
}

/**
 * One recording at a time from the microphone, into a file handed to `onRecorded`; a change of
 * `disabled` or leaving cancels it.
 */
export function useVoiceRecording(disabled: boolean, onRecorded: (file: File) => void) {
  const [open, setOpen] = useState(false);
  const [state, setState] = useState<RecorderState>('idle');
  const [error, setError] = useState('');
  const [elapsed, setElapsed] = useState(0);
  const attempt = useRef<Attempt>({ number: 0, chunks: [], startedAt: 0, keep: false });
  const onRecordedRef = useRef(onRecorded);
  onRecordedRef.current = onRecorded;

  const release = (current: Attempt) => {
    if (current.ticker) clearInterval(current.ticker);
    current.ticker = undefined;
    current.stream?.getTracks().forEach((track) => track.stop());
    current.stream = undefined;
  };

  const cancel = () => {
    const current = attempt.current;
    current.keep = false;
    if (current.recorder && current.recorder.state !== 'inactive') current.recorder.stop();
    release(current);
    attempt.current = { number: current.number + 1, chunks: [], startedAt: 0, keep: false };
    setState('idle');
    setOpen(false);
  };

  useEffect(() => {
    if (disabled) cancel();
    // Only a change of disabled cancels.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [disabled]);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(() => () => cancel(), []);

  const finish = (current: Attempt, mimeType: string) => {
    release(current);
    setState('idle');
    if (!current.keep || current !== attempt.current) return;
    const type = current.recorder?.mimeType || mimeType;
    const blob = new Blob(current.chunks, { type });
    const problem = voiceFileError(blob.size, Date.now() - current.startedAt);
    if (problem) return setError(problem);
    const file = new File([blob], `语音-${Date.now()}.${recordingExtension(type)}`, { type });
    setOpen(false);
    onRecordedRef.current(file);
  };

  // Never rejects: a failure shows in the dialog, so the buttons drop it.
  const start = async () => {
    if (state !== 'idle' || disabled) return;
    const current: Attempt = { number: attempt.current.number + 1, chunks: [], startedAt: 0, keep: true };
    attempt.current = current;
    setOpen(true);
    setError('');
    setElapsed(0);
    setState('requesting');
    const mimeType = RECORDING_TYPES.find((type) => MediaRecorder.isTypeSupported(type));
    if (!mimeType) {
      setState('idle');
      return setError('当前浏览器不支持录音，请使用新版 Chrome、Edge 或 Safari');
    }
    try {
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      if (attempt.current !== current) return stream.getTracks().forEach((track) => track.stop());
      current.stream = stream;
      const recorder = new MediaRecorder(stream, { mimeType, audioBitsPerSecond: RECORDING_BITS_PER_SECOND });
      current.recorder = recorder;
      recorder.ondataavailable = (event) => {
        if (event.data.size > 0) current.chunks.push(event.data);
      };
      recorder.onstop = () => finish(current, mimeType);
      recorder.onerror = () => {
        if (attempt.current !== current) return;
        current.keep = false;
        if (recorder.state !== 'inactive') recorder.stop();
        release(current);
        setState('idle');
        setError('录音中断，请检查麦克风后重试');
      };
      recorder.start(CHUNK_MS);
      current.startedAt = Date.now();
      setState('recording');
      current.ticker = setInterval(() => {
        const spent = Date.now() - current.startedAt;
        setElapsed(Math.min(spent, MAX_RECORDING_MS));
        if (spent >= AUTO_STOP_MS && recorder.state === 'recording') recorder.stop();
      }, TICK_MS);
    } catch (failure) {
      if (attempt.current !== current) return;
      release(current);
      setState('idle');
      setError(microphoneErrorText(failure));
    }
  };

  const stop = () => {
    const recorder = attempt.current.recorder;
    if (recorder && recorder.state === 'recording') recorder.stop();
  };

  return { open, state, error, elapsed, start, stop, cancel };
}
