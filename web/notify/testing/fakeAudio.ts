/** A stand-in for the page's audio context: sources end when the test says so. */
export class FakeAudioContext {
  static instances: FakeAudioContext[] = [];
  state: AudioContextState = 'running';
  currentTime = 0;
  readonly destination = {};
  readonly started: FakeSource[] = [];
  decodes = 0;

  constructor() {
    FakeAudioContext.instances.push(this);
  }

  resume() {
    this.state = 'running';
    return Promise.resolve();
  }

  suspend() {
    this.state = 'suspended';
    return Promise.resolve();
  }

  createGain() {
    return { gain: fakeParam(), connect: (next: unknown) => next };
  }

  createOscillator() {
    return new FakeSource(this, 'oscillator');
  }

  createBufferSource() {
    return new FakeSource(this, 'buffer');
  }

  decodeAudioData(bytes: ArrayBuffer) {
    this.decodes += 1;
    return Promise.resolve({ duration: 0.5, bytes: bytes.byteLength });
  }

  /** Ends every source started so far. */
  endAll() {
    for (const source of this.started.splice(0)) source.onended?.();
  }
}

function fakeParam() {
  const ignore = (_value: number, _time?: number): void => undefined;
  return { value: 0, setValueAtTime: ignore, exponentialRampToValueAtTime: ignore };
}

export class FakeSource {
  type = 'sine';
  buffer: unknown = null;
  readonly frequency = { ...fakeParam(), values: [] as number[] };
  onended: (() => void) | null = null;

  constructor(
    private readonly context: FakeAudioContext,
    readonly kind: 'oscillator' | 'buffer',
  ) {
    this.frequency.setValueAtTime = (value: number) => void this.frequency.values.push(value);
  }

  connect(next: unknown) {
    return next;
  }

  start() {
    this.context.started.push(this);
  }

  stop() {
    // The test ends sources itself.
  }
}
