import { memo } from 'react';
import { shownName } from '../text/bidi';

export interface NameTextProps {
  /** A name from outside (a visitor's, a file's): shown in written order, isolated from the text around it. */
  text: string;
  className?: string;
}

export const NameText = memo(function NameText({ text, className }: NameTextProps) {
  return <bdi className={className}>{shownName(text)}</bdi>;
});
