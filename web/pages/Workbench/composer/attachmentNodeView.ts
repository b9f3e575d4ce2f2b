import type { Node as PmNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';
import type { EditorView, NodeView } from '@tiptap/pm/view';
import { shownName } from '../../../core/text/bidi';
import { ASSET_ATTRIBUTE } from './composerSchema';
import type { ComposerDraftStore } from './draftStore';

/** The inline view of a draft attachment: a picture, a player or a named chip. */
export function attachmentNodeView(
  store: ComposerDraftStore,
  isDisabled: () => boolean,
): (node: PmNode, view: EditorView, getPos: () => number | undefined) => NodeView {
  return (node, view, getPos) => {
    const attrs = node.attrs as { id: string; src: string; kind: string; name: string };
    const asset = store.asset(attrs.id);
    const kind = attrs.kind;
    const url = asset?.url || attrs.src;
    const name = shownName(attrs.name) || (kind === 'image' ? '图片' : '附件');
    const dom = document.createElement('span');
    dom.className = `composerInlineAttachment${kind === 'image' ? ' composerInlineImage' : ''}`;
    dom.setAttribute(ASSET_ATTRIBUTE, attrs.id);
    dom.contentEditable = 'false';
    dom.title = `${name} · 单击选中${kind === 'image' ? '，再次点击放大；按 Delete 或退格删除' : ''}`;
    if (kind === 'image') {
      const image = document.createElement('img');
      image.src = url;
      image.alt = name;
      image.draggable = false;
      dom.appendChild(image);
    } else if (kind === 'voice' || kind === 'video') {
      const player = document.createElement(kind === 'voice' ? 'audio' : 'video');
      player.src = url;
      player.controls = true;
      player.preload = 'metadata';
      dom.appendChild(player);
    } else {
      const shown = document.createElement('bdi');
      shown.textContent = name;
      dom.append('\u{1F4CE} ', shown);
    }
    if (kind !== 'image') {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'composerAttachmentRemove';
      remove.setAttribute('aria-label', `移除${name}`);
      remove.textContent = '×';
      remove.addEventListener('mousedown', (event) => event.preventDefault());
      remove.addEventListener('click', () => {
        const pos = getPos();
        if (pos === undefined || isDisabled()) return;
        view.dispatch(view.state.tr.delete(pos, pos + node.nodeSize).setMeta('addToHistory', true));
      });
      dom.appendChild(remove);
    }
    dom.addEventListener('mousedown', (event) => {
      const target = event.target as HTMLElement;
      if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
      if (target.closest('button, audio, video') || isDisabled() || view.composing) return;
      const pos = getPos();
      if (pos === undefined) return;
      event.preventDefault();
      view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, pos)));
      view.focus();
    });
    return {
      dom,
      stopEvent: (event) => Boolean((event.target as HTMLElement).closest?.('button, audio, video')),
      ignoreMutation: () => true,
    };
  };
}
