import type { RealtimeFrame } from './frames';

const QUEUED_TYPES = new Set(['agent.status', 'conversation.join']);
export const MAX_QUEUED_FRAMES = 20;

/**
 * Frames kept while the socket is down: only joins and status frames, the newest one per
 * type and conversation, at most 20.
 */
export class OfflineQueue {
  private frames: RealtimeFrame[] = [];

  enqueue(frame: RealtimeFrame): void {
    if (!QUEUED_TYPES.has(frame.type)) return;
    const key = queueKey(frame);
    this.frames = this.frames.filter((queued) => queueKey(queued) !== key);
    this.frames.push(frame);
    if (this.frames.length > MAX_QUEUED_FRAMES) this.frames = this.frames.slice(-MAX_QUEUED_FRAMES);
  }

  /** Empties the queue and answers what it held, oldest first. */
  takeAll(): RealtimeFrame[] {
    const frames = this.frames;
    this.frames = [];
    return frames;
  }

  clear(): void {
    this.frames = [];
  }

  get size(): number {
    return this.frames.length;
  }
}

function queueKey(frame: RealtimeFrame): string {
  return `${frame.type}:${frame.conversationId ?? ''}`;
}
