import type { Editor } from '@tiptap/core';
import { Tooltip } from 'antd';
import { useRef, type FocusEvent } from 'react';
import { colorInputValue, DEFAULT_HIGHLIGHT_COLOR, DEFAULT_TEXT_COLOR } from '../model/editorRules';
import styles from './WelcomeMessageEditor.module.css';

/** The range a colour goes to, and where the cursor stood when that is the whole message. */
type ColorRange = { from: number; to: number; cursor?: number };

/**
 * The text and background colour pickers. The picker takes the focus, so the range it colours is
 * captured when it is pressed or reached.
 */
export function ColorTools({ editor, off }: { editor: Editor | null; off: boolean }) {
  const captured = useRef<ColorRange>();

  // With nothing selected a colour goes to the whole message.
  const capture = () => {
    if (!editor) return;
    const { from, to, empty } = editor.state.selection;
    captured.current =
      empty && !editor.isEmpty ? { from: 0, to: editor.state.doc.content.size, cursor: from } : { from, to };
  };
  const onColorFocus = (event: FocusEvent<HTMLInputElement>) => {
    if (!captured.current || (event.relatedTarget && event.relatedTarget !== event.currentTarget)) capture();
  };
  const applyColor = (kind: 'text' | 'highlight', color: string) => {
    if (!editor) return;
    if (!captured.current) capture();
    const range = captured.current ?? editor.state.selection;
    const chain = editor.chain().setTextSelection(range);
    if (kind === 'text') chain.setColor(color);
    else chain.setHighlight({ color });
    // The whole message was coloured for a cursor, not selected by the agent: the cursor comes
    // back, so the next tool (a link typed over a selection) cannot replace the message.
    if ('cursor' in range && range.cursor !== undefined) chain.setTextSelection(range.cursor);
    chain.run();
  };

  const pickers = [
    {
      kind: 'text',
      title: '文字颜色',
      value: colorInputValue(editor?.getAttributes('textStyle').color as string | undefined, DEFAULT_TEXT_COLOR),
    },
    {
      kind: 'highlight',
      title: '背景色',
      value: colorInputValue(editor?.getAttributes('highlight').color as string | undefined, DEFAULT_HIGHLIGHT_COLOR),
    },
  ] as const;

  return (
    <div className={styles.group}>
      {pickers.map(({ kind, title, value }) => (
        <Tooltip key={kind} title={title}>
          <input
            type="color"
            className={styles.colorInput}
            aria-label={title}
            value={value}
            disabled={off}
            onMouseDown={capture}
            onFocus={onColorFocus}
            onChange={(event) => applyColor(kind, event.target.value)}
          />
        </Tooltip>
      ))}
    </div>
  );
}
