import { rowAt, type VisitorRow } from '../model/visitorRow';
import { useSecondClock } from './secondClock';

/** The row's "在线时长", kept current by the second clock without rendering the table around it. */
export function OnlineDuration({ row, className }: { row: VisitorRow; className?: string }) {
  const now = useSecondClock();
  return <span className={className}>{rowAt(row, now).duration}</span>;
}
