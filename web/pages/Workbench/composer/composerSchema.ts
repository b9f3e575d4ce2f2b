import { Schema, type DOMOutputSpec, type Node as PmNode } from '@tiptap/pm/model';

export const ASSET_ATTRIBUTE = 'data-composer-asset';
/** The clipboard type of composer content: the JSON form of a document slice. */
export const COMPOSER_CLIPBOARD_TYPE = 'application/x-Velmora-composer';

function attachmentDom(node: PmNode): DOMOutputSpec {
  const { id, src, kind, name } = node.attrs as { id: string; src: string; kind: string; name: string };
  if (kind === 'image') return ['img', { [ASSET_ATTRIBUTE]: id, src, alt: name }];
  return ['span', { [ASSET_ATTRIBUTE]: id }, `[${name}]`];
}

/** One schema for every draft: paragraphs of text, line breaks and inline attachment atoms. */
export const composerSchema = new Schema({
  nodes: {
    doc: { content: 'paragraph+' },
    paragraph: {
      group: 'block',
      content: 'inline*',
      parseDOM: [{ tag: 'p' }, { tag: 'div' }],
      toDOM: () => ['p', 0],
    },
    text: { group: 'inline' },
    hardBreak: {
      inline: true,
      group: 'inline',
      selectable: false,
      parseDOM: [{ tag: 'br' }],
      toDOM: () => ['br'],
    },
    attachment: {
      inline: true,
      group: 'inline',
      atom: true,
      draggable: true,
      attrs: { id: { default: '' }, src: { default: '' }, kind: { default: 'file' }, name: { default: '附件' } },
      parseDOM: [
        {
          tag: `[${ASSET_ATTRIBUTE}]`,
          getAttrs: (dom) => {
            const element = dom as HTMLElement;
            return {
              id: element.getAttribute(ASSET_ATTRIBUTE) ?? '',
              src: element.getAttribute('src') ?? '',
              kind: element.tagName === 'IMG' ? 'image' : 'file',
              name: element.getAttribute('alt') || element.textContent?.replace(/^\[|\]$/g, '') || '附件',
            };
          },
        },
      ],
      toDOM: attachmentDom,
    },
  },
  marks: {},
});
