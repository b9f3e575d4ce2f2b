export type LatencyLevel = 'pending' | 'low' | 'medium' | 'high';

export interface LatencyDisplay {
  level: LatencyLevel;
  text: string;
  color: string;
}

/** The measured round trip of the realtime heartbeat as the top bar shows it. */
export function latencyDisplay(latencyMs: number | null | undefined): LatencyDisplay {
  if (typeof latencyMs !== 'number' || !Number.isFinite(latencyMs) || latencyMs < 0) {
    return { level: 'pending', text: '检测中', color: '#98A2B3' };
  }
  const text = `${Math.round(latencyMs)}ms`;
  if (latencyMs < 200) return { level: 'low', text, color: '#12B76A' };
  if (latencyMs < 500) return { level: 'medium', text, color: '#F79009' };
  return { level: 'high', text, color: '#F04438' };
}

export const DISCONNECTED_COLOR = '#F04438';
