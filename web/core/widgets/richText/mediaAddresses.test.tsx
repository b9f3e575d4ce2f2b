import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../testing/renderInto';
import { RichTextEditor } from '../richTextEditor/RichTextEditor';
import { viewerHtml } from './RichTextViewer';

const API = 'https://api.example.cn';

let rendered: Rendered | undefined;
beforeEach(() => vi.stubEnv('VITE_ONDARO_API_BASE_URL', `${API}/base/`));
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  vi.unstubAllEnvs();
});

const sources = (html: string) => {
  const template = document.createElement('template');
  template.innerHTML = html;
  return Array.from(template.content.querySelectorAll('img, video'), (element) => element.getAttribute('src'));
};

describe('pictures of rich text', () => {
  it.each([
    ['a server path', '<p><img src="/uploads/a.png" alt="a"></p>', [`${API}/uploads/a.png`]],
    ['a path with a query', '<p><img src="/uploads/a.png?x=1"></p>', [`${API}/uploads/a.png?x=1`]],
    ['a full address', '<p><img src="https://cdn.example.com/a.png"></p>', ['https://cdn.example.com/a.png']],
    [
      'two pictures',
      '<p><img src="/uploads/a.png"><img src="https://x.cn/b.png"></p>',
      [`${API}/uploads/a.png`, 'https://x.cn/b.png'],
    ],
  ])('are shown from the API base for %s', (_case, html, shown) => {
    expect(sources(viewerHtml(html))).toEqual(shown);
    expect(sources(viewerHtml(html, { welcomeFormatting: true }))).toEqual(shown);
  });

  it('are edited by the resolved address and handed out by the written path', () => {
    const onChange = vi.fn();
    rendered = renderInto(<RichTextEditor value='<p>图<img src="/uploads/a.png"></p>' onChange={onChange} />);
    const editable = rendered.container.querySelector<HTMLElement>('[role="textbox"]')!;
    expect(editable.querySelector('img')?.getAttribute('src')).toBe(`${API}/uploads/a.png`);
    act(() => {
      editable.append(document.createTextNode('片'));
      editable.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const handed = onChange.mock.calls.at(-1)?.[0] as string;
    expect(sources(handed)).toEqual(['/uploads/a.png']);
    expect(handed).not.toContain('data-written-src');
  });
});
