import { useRef } from 'react';
import { onlineDurationAt, rowAt, type VisitorRow } from '../model/visitorRow';
import { useOnScreen } from './onScreen';
import { useSecondClock } from './secondClock';

export interface OnlineDurationProps {
  row: VisitorRow;
  /** The row is on line (a table row, whose sighting may be older than the list's): the duration runs on. */
  online?: boolean;
  className?: string;
}

/** The row's "在线时长", kept current by the second clock while it is on screen, without rendering the table around it. */
export function OnlineDuration({ row, online = false, className }: OnlineDurationProps) {
  const ref = useRef<HTMLSpanElement>(null);
  const now = useSecondClock(useOnScreen(ref));
  return (
    <span ref={ref} className={className}>
      {online ? onlineDurationAt(row, now) : rowAt(row, now).duration}
    </span>
  );
}
