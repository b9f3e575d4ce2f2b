import type { Editor } from '@tiptap/core';
import { App } from 'antd';
import { useState } from 'react';
import { openExternal } from '../../../../core/text/openExternal';
import { failureMessage } from '../../../../core/widgets';
import { normalizeEditorLink } from '../model/editorRules';
import type { LinkDraft } from './LinkEditorRow';
import { LINK_REL, LINK_TARGET } from './welcomeEditorExtensions';

interface LinkState {
  open: boolean;
  draft: LinkDraft;
  range?: { from: number; to: number };
  selectedText: string;
}

const CLOSED_LINK: LinkState = { open: false, draft: { text: '', href: '' }, selectedText: '' };

/** The link row: opened over the selection or the link at the cursor, then applied, tested or removed. */
export function useLinkEditing(editor: Editor | null) {
  const { message } = App.useApp();
  const [link, setLink] = useState<LinkState>(CLOSED_LINK);

  const toggle = () => {
    if (!editor || link.open) {
      setLink(CLOSED_LINK);
      return;
    }
    if (editor.state.selection.empty && editor.isActive('link')) editor.chain().extendMarkRange('link').run();
    const { from, to, empty } = editor.state.selection;
    const selectedText = empty ? '' : editor.state.doc.textBetween(from, to, ' ');
    const href = editor.getAttributes('link').href as string | undefined;
    setLink({
      open: true,
      draft: { text: selectedText, href: href ?? '' },
      range: empty ? undefined : { from, to },
      selectedText,
    });
  };

  const apply = () => {
    if (!editor) return;
    const href = normalizeEditorLink(link.draft.href, false);
    if (!href) {
      void message.warning('请输入有效的 http(s) 链接');
      return;
    }
    const display = link.draft.text.trim() || href;
    const chain = editor.chain().focus();
    if (link.range && display === link.selectedText) chain.setTextSelection(link.range).setLink({ href }).run();
    else {
      const linked = {
        type: 'text',
        text: display,
        marks: [{ type: 'link', attrs: { href, rel: LINK_REL, target: LINK_TARGET } }],
      };
      (link.range ? chain.insertContentAt(link.range, linked) : chain.insertContent(linked)).unsetMark('link').run();
    }
    setLink(CLOSED_LINK);
  };

  const remove = () => {
    if (!editor) return;
    const chain = editor.chain().focus();
    if (link.range) chain.setTextSelection(link.range);
    chain.extendMarkRange('link').unsetLink().run();
    setLink(CLOSED_LINK);
  };

  const test = () => {
    const href = normalizeEditorLink(link.draft.href, false);
    if (!href) {
      void message.warning('请先输入有效链接');
      return;
    }
    openExternal(href).catch((error: unknown) => void message.error(failureMessage(error, '链接打开失败')));
  };

  const setDraft = (draft: LinkDraft) => setLink((current) => ({ ...current, draft }));
  return { open: link.open, draft: link.draft, toggle, apply, remove, test, setDraft };
}
