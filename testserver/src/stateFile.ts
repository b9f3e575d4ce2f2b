import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { DEMO_PASSWORD, type SeedData } from './data/seed';
import type { ServerState, StoredSession } from './state';

/**
 * Keeps the demo's sessions and changed data across restarts of `./velmora run`: read once at
 * start, written (temp file, then rename) a moment after each change. The suites never use it.
 * It holds no secret: sessions are kept by token digest, and passwords are left out (a changed
 * demo password lasts until the restart).
 */
const FORMAT = 1;
const SAVE_DELAY_MS = 300;

interface Saved {
  format: number;
  data: SeedData;
  sessions: Map<string, StoredSession>;
  uploads: ServerState['uploads'];
}

// Maps and byte buffers have no JSON form of their own; they are tagged on the way out.
function encode(this: unknown, key: string, value: unknown): unknown {
  if (key === 'password') return undefined;
  const original = (this as Record<string, unknown>)[key];
  if (original instanceof Map) return { $map: [...original.entries()] };
  if (Buffer.isBuffer(original)) return { $bytes: original.toString('base64') };
  return value;
}

function decode(_key: string, value: unknown): unknown {
  if (value && typeof value === 'object' && !Array.isArray(value)) {
    const tagged = value as { $map?: [unknown, unknown][]; $bytes?: string };
    if (Array.isArray(tagged.$map)) return new Map(tagged.$map);
    if (typeof tagged.$bytes === 'string') return Buffer.from(tagged.$bytes, 'base64');
  }
  return value;
}

function parse(text: string): Saved {
  const saved = JSON.parse(text, decode) as Partial<Saved>;
  const data = saved.data as Partial<SeedData> | undefined;
  const wellFormed =
    saved.format === FORMAT &&
    data &&
    Array.isArray(data.agents) &&
    Array.isArray(data.conversations) &&
    data.runtime?.smsCodes instanceof Map &&
    saved.sessions instanceof Map &&
    saved.uploads instanceof Map;
  if (!wellFormed) throw new Error('not a state file of this test server');
  return saved as Saved;
}

/**
 * Loads the state file into `state` when there is one. One that cannot be read is set aside
 * (renamed) with one line on stderr, and the seed data is used.
 */
export function loadStateFile(path: string, state: ServerState): void {
  let text: string;
  try {
    text = readFileSync(path, 'utf8');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return;
    text = '';
  }
  try {
    const saved = parse(text);
    for (const agent of saved.data.agents) agent.password ??= DEMO_PASSWORD;
    state.data = saved.data;
    state.sessions = saved.sessions;
    state.uploads = saved.uploads;
  } catch (error) {
    const setAside = `${path}.unreadable-${Date.now()}`;
    let where = `set aside as ${setAside}`;
    try {
      renameSync(path, setAside);
    } catch {
      where = 'left in place';
    }
    const reason = (error instanceof Error ? error.message : String(error)).replace(/\s+/g, ' ').trim();
    console.error(`testserver: the state file ${path} could not be read (${reason}); ${where}, using the demo data`);
  }
}

function writeAtomically(path: string, text: string): void {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  const temporary = `${path}.tmp-${process.pid}`;
  writeFileSync(temporary, text, { mode: 0o600 });
  renameSync(temporary, path);
}

export interface StateFileWriter {
  /** Saves a moment later; changes in between are saved together. */
  schedule(): void;
  /** Saves now when a save is pending. */
  flush(): void;
}

export function stateFileWriter(path: string, state: ServerState): StateFileWriter {
  let timer: NodeJS.Timeout | undefined;
  const save = () => {
    timer = undefined;
    const saved: Saved = { format: FORMAT, data: state.data, sessions: state.sessions, uploads: state.uploads };
    try {
      writeAtomically(path, JSON.stringify(saved, encode));
    } catch (error) {
      console.error(`testserver: could not save the state file ${path}: ${(error as Error).message}`);
    }
  };
  return {
    schedule() {
      timer ??= setTimeout(save, SAVE_DELAY_MS);
    },
    flush() {
      if (!timer) return;
      clearTimeout(timer);
      save();
    },
  };
}
