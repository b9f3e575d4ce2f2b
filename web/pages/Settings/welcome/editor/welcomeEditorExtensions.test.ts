import { Editor } from '@tiptap/core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { welcomeEditorExtensions } from './welcomeEditorExtensions';

const API = 'https://api.example.cn';
let editor: Editor | undefined;
beforeEach(() => vi.stubEnv('VITE_ONDARO_API_BASE_URL', API));
afterEach(() => {
  editor?.destroy();
  editor = undefined;
  vi.unstubAllEnvs();
});

describe('welcome editor pictures', () => {
  it.each([
    ['/uploads/welcome/a.png', `${API}/uploads/welcome/a.png`],
    ['https://cdn.example.com/a.png', 'https://cdn.example.com/a.png'],
  ])('%s is drawn from %s and kept as written', (written, drawn) => {
    editor = new Editor({
      element: document.createElement('div'),
      extensions: welcomeEditorExtensions(),
      content: `<p>欢迎</p><img src="${written}" alt="图">`,
    });
    expect(editor.view.dom.querySelector('img')?.getAttribute('src')).toBe(drawn);
    expect(editor.getHTML()).toContain(`src="${written}"`);
  });
});
