import type { Editor } from '@tiptap/core';
import { Tooltip } from 'antd';
import type { ReactNode } from 'react';
import styles from './WelcomeMessageEditor.module.css';

export type EditorChain = ReturnType<Editor['chain']>;

/** A tool that is on where the selection has `active` (a mark or node name, or attributes). */
export interface EditorTool {
  title: string;
  icon: ReactNode;
  active: string | Record<string, unknown>;
  command(chain: EditorChain): EditorChain;
}

/** Runs a command on the text, keeping the focus there. */
export const runOn = (editor: Editor | null, command: (chain: EditorChain) => EditorChain) => {
  if (editor) command(editor.chain().focus()).run();
};

// Split for the two overloads: a name, or attributes.
export const isActiveIn = (editor: Editor | null, active: EditorTool['active']) =>
  Boolean(editor && (typeof active === 'string' ? editor.isActive(active) : editor.isActive(active)));

interface ToolButtonProps {
  title: string;
  icon: ReactNode;
  active?: boolean;
  disabled: boolean;
  onPress(): void;
}

// Pressing a tool must not take the focus, nor the selection, from the text.
const keepEditorFocus = (event: React.MouseEvent) => event.preventDefault();

export function ToolButton({ title, icon, active = false, disabled, onPress }: ToolButtonProps) {
  return (
    <Tooltip title={title}>
      <button
        type="button"
        className={active ? `${styles.tool} ${styles.toolActive}` : styles.tool}
        aria-label={title}
        aria-pressed={active}
        disabled={disabled}
        onMouseDown={keepEditorFocus}
        onClick={onPress}
      >
        {icon}
      </button>
    </Tooltip>
  );
}

/** One group of the toolbar: a button per tool. */
export function ToolGroup({
  tools,
  editor,
  off,
}: {
  tools: readonly EditorTool[];
  editor: Editor | null;
  off: boolean;
}) {
  return (
    <div className={styles.group}>
      {tools.map((tool) => (
        <ToolButton
          key={tool.title}
          title={tool.title}
          icon={tool.icon}
          active={isActiveIn(editor, tool.active)}
          disabled={off}
          onPress={() => runOn(editor, tool.command)}
        />
      ))}
    </div>
  );
}
