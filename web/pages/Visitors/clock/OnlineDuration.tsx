import { useRef } from 'react';
import { rowAt, type VisitorRow } from '../model/visitorRow';
import { useOnScreen } from './onScreen';
import { useSecondClock } from './secondClock';

/** The row's "在线时长", kept current by the second clock while it is on screen, without rendering the table around it. */
export function OnlineDuration({ row, className }: { row: VisitorRow; className?: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  const now = useSecondClock(useOnScreen(ref));
  return (
    <span ref={ref} className={className}>
      {rowAt(row, now).duration}
    </span>
  );
}
