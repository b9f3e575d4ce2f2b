import { Input } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { plainTextToParagraphs } from '../../text/richText';

interface TicketContentFieldProps {
  value?: string;
  onChange?(html: string): void;
  placeholder?: string;
  minHeight?: number;
}

/** The lines of paragraphs of HTML; DOMParser documents run no scripts and load nothing. */
function linesOf(html: string): string {
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  const paragraphs = Array.from(body.querySelectorAll('p'));
  return paragraphs.length
    ? paragraphs.map((paragraph) => paragraph.textContent ?? '').join('\n')
    : (body.textContent ?? '');
}

/**
 * The ticket content as plain lines, given and taken as paragraphs of HTML; the same props as
 * the rich text editor, which can take its place.
 */
export function TicketContentField({ value = '', onChange, placeholder, minHeight = 150 }: TicketContentFieldProps) {
  const emitted = useRef(value);
  const [text, setText] = useState(() => linesOf(value));
  // Only a value from outside (a new draft, a cleared one) replaces what the agent is typing.
  useEffect(() => {
    if (value !== emitted.current) {
      emitted.current = value;
      setText(linesOf(value));
    }
  }, [value]);
  return (
    <Input.TextArea
      aria-label="工单内容"
      value={text}
      placeholder={placeholder}
      style={{ minHeight }}
      onChange={(event) => {
        const html = plainTextToParagraphs(event.target.value);
        emitted.current = html;
        setText(event.target.value);
        onChange?.(html);
      }}
    />
  );
}
