// The page of the rich-text editor tests: one editor whose outside value the test can change.
import { App } from 'antd';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { RichTextEditor } from '../../web/core/widgets/richTextEditor/RichTextEditor';

declare global {
  interface Window {
    emitted: string[];
    setEditorValue: (value: string) => void;
  }
}

function Page() {
  const [value, setValue] = useState('<p>起始</p>');
  window.setEditorValue = setValue;
  return (
    <App>
      <RichTextEditor value={value} onChange={(html) => window.emitted.push(html)} />
      <button type="button" id="elsewhere">
        别处
      </button>
    </App>
  );
}

export function render(): void {
  window.emitted = [];
  createRoot(document.getElementById('root')!).render(<Page />);
}
