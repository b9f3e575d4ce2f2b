type AudioContextClass = new () => AudioContext;

let context: AudioContext | null | undefined;
let primed = false;
let preload: () => void = () => undefined;
let unlockRemover: (() => void) | null = null;

/**
 * A context left running renders silence for ever (the audio thread and the engine's audio
 * service keep working): once no sound has played for this long, it is suspended until the next.
 */
export const AUDIO_REST_MS = 5000;
let playing = 0;
let restTimer: ReturnType<typeof setTimeout> | undefined;

function playingUntil(audio: AudioContext, done: Promise<void>): Promise<void> {
  playing += 1;
  clearTimeout(restTimer);
  return done.finally(() => {
    playing -= 1;
    restWhenQuiet(audio);
  });
}

/** (Re)starts the countdown to the context's rest while nothing plays. */
function restWhenQuiet(audio: AudioContext): void {
  if (playing > 0) return;
  clearTimeout(restTimer);
  restTimer = setTimeout(() => {
    if (playing === 0 && audio.state === 'running') audio.suspend().catch(() => undefined);
  }, AUDIO_REST_MS);
}

function contextClass(): AudioContextClass | undefined {
  if (typeof window === 'undefined') return undefined;
  const prefixed = window as unknown as { webkitAudioContext?: AudioContextClass };
  return window.AudioContext ?? prefixed.webkitAudioContext;
}

/** The page's audio context, made at first need; null where the page has none. */
export function pageAudioContext(): AudioContext | null {
  if (context === undefined) {
    const Context = contextClass();
    try {
      context = Context ? new Context() : null;
    } catch {
      context = null;
    }
  }
  return context;
}

/** What priming preloads once audio may run: the sound module's current sounds. */
export function setAudioPreload(run: () => void): void {
  preload = run;
}

const ended = (source: AudioScheduledSourceNode) =>
  new Promise<void>((resolve) => {
    source.onended = () => resolve();
  });

function prime(audio: AudioContext): void {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.frequency.value = 880;
  gain.gain.value = 0.0001;
  oscillator.connect(gain).connect(audio.destination);
  // Only counts the priming tone as playing until it ends; its end never rejects.
  void playingUntil(audio, ended(oscillator));
  oscillator.start(audio.currentTime);
  oscillator.stop(audio.currentTime + 0.03);
  primed = true;
  preload();
}

/** Whether the page's audio runs, resuming it (and priming it once) when it may. */
export async function ensureAudioRunning(): Promise<boolean> {
  const audio = pageAudioContext();
  if (!audio) return false;
  try {
    if (audio.state === 'suspended') await audio.resume();
    if (audio.state === 'running' && !primed) prime(audio);
    // A sound usually follows at once; without one the context rests again after the countdown.
    restWhenQuiet(audio);
    return audio.state === 'running';
  } catch {
    return false;
  }
}

/** Plays a decoded sound with a short fade in and out; completes when it has ended. */
export function playSoundBuffer(audio: AudioContext, buffer: AudioBuffer): Promise<void> {
  const t0 = audio.currentTime;
  const d = buffer.duration;
  const source = audio.createBufferSource();
  const gain = audio.createGain();
  source.buffer = buffer;
  gain.gain.setValueAtTime(0.0001, t0);
  gain.gain.exponentialRampToValueAtTime(0.88, t0 + 0.018);
  gain.gain.setValueAtTime(0.88, t0 + Math.max(0.04, d - 0.08));
  gain.gain.exponentialRampToValueAtTime(0.0001, t0 + d);
  source.connect(gain).connect(audio.destination);
  const done = playingUntil(audio, ended(source));
  source.start(t0);
  return done;
}

const CHIME_NOTES = [
  { offset: 0, from: 987.77, to: 1174.66, length: 0.08, peak: 0.065 },
  { offset: 0.095, from: 1318.51, to: 1567.98, length: 0.1, peak: 0.075 },
  { offset: 0.22, from: 1760, to: 1396.91, length: 0.16, peak: 0.06 },
];

/** Three short triangle notes, for when no sound file can be played. */
export function playFallbackChime(audio: AudioContext): Promise<void> {
  try {
    const t0 = audio.currentTime;
    const endings = CHIME_NOTES.map((note) => {
      const start = t0 + note.offset;
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'triangle';
      oscillator.frequency.setValueAtTime(note.from, start);
      oscillator.frequency.exponentialRampToValueAtTime(note.to, start + 0.68 * note.length);
      gain.gain.setValueAtTime(0.0001, start);
      gain.gain.exponentialRampToValueAtTime(note.peak, start + 0.012);
      gain.gain.exponentialRampToValueAtTime(0.0001, start + note.length);
      oscillator.connect(gain).connect(audio.destination);
      const done = ended(oscillator);
      oscillator.start(start);
      oscillator.stop(start + note.length + 0.02);
      return done;
    });
    return playingUntil(
      audio,
      Promise.all(endings).then(() => undefined),
    );
  } catch {
    return Promise.resolve();
  }
}

const UNLOCK_EVENTS = ['pointerdown', 'keydown', 'touchstart'] as const;

/** Lets the page's first gesture start its audio; the same remover while one is installed. */
export function installAudioUnlock(): () => void {
  if (typeof window === 'undefined') return () => undefined;
  if (unlockRemover) return unlockRemover;
  const remove = () => {
    for (const type of UNLOCK_EVENTS) window.removeEventListener(type, unlock, true);
    if (unlockRemover === remove) unlockRemover = null;
  };
  const unlock = () => {
    // Never rejects: audio that cannot start waits for the next gesture.
    void ensureAudioRunning().then((running) => {
      if (running) remove();
    });
  };
  for (const type of UNLOCK_EVENTS) window.addEventListener(type, unlock, true);
  unlockRemover = remove;
  return remove;
}
