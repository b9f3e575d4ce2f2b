import { App } from 'antd';
import { useRef, useState, type MutableRefObject, type RefObject } from 'react';
import type { LinkDraft } from './LinkDialog';
import { EXAMPLE_URL, insertLinkAt, linkAround, linkOf, restoreRange, runEditingCommand } from './richTextEditing';

/** The link dialog of an editing area: opened on the link at the selection, or on the selected text. */
export function useLinkEditing(
  editable: RefObject<HTMLDivElement>,
  savedRange: MutableRefObject<Range | undefined>,
  emit: () => void,
) {
  const { message } = App.useApp();
  const editedLink = useRef<HTMLAnchorElement>();
  const [dialog, setDialog] = useState<LinkDraft & { open: boolean }>({
    open: false,
    text: '',
    href: '',
    editing: false,
  });

  const open = () => {
    const element = editable.current;
    if (!element) return;
    const link = linkAround(element, savedRange.current);
    editedLink.current = link;
    setDialog({
      open: true,
      text: link?.textContent ?? savedRange.current?.toString() ?? '',
      href: link?.getAttribute('href') ?? '',
      editing: Boolean(link),
    });
  };
  const close = () => {
    editedLink.current = undefined;
    setDialog((current) => ({ ...current, open: false }));
  };

  const submit = (draft: LinkDraft): boolean => {
    const element = editable.current;
    const link = linkOf(draft.text, draft.href);
    if (!element) return false;
    if (!link) {
      void message.error(`请输入有效的网址，例如 ${EXAMPLE_URL}`);
      return false;
    }
    const edited = editedLink.current;
    if (edited && element.contains(edited)) {
      edited.href = link.href;
      edited.target = '_blank';
      edited.rel = 'noreferrer';
      edited.textContent = link.text;
    } else {
      element.focus();
      insertLinkAt(element, savedRange.current, link);
    }
    emit();
    close();
    return true;
  };

  const remove = () => {
    const element = editable.current;
    const edited = editedLink.current;
    if (element && edited && element.contains(edited)) edited.replaceWith(...Array.from(edited.childNodes));
    else {
      element?.focus();
      restoreRange(savedRange.current);
      runEditingCommand('unlink');
    }
    emit();
    close();
  };

  return { dialog, open, close, submit, remove };
}
