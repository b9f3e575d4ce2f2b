import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../widgets/testing/renderInto';
import { CategoryEditor } from './editors';

let view: Rendered | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  document.body.innerHTML = '';
});

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe('CategoryEditor', () => {
  it('keeps a refused form open with its message, saving nothing and rejecting nothing', async () => {
    const onSave = vi.fn(() => Promise.resolve(true));
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      view = renderInto(
        <CategoryEditor state={{ mode: 'create' }} categories={[]} onSave={onSave} onClose={vi.fn()} />,
      );
      await settle();
      const ok = document.querySelector<HTMLButtonElement>('.ant-modal-footer .ant-btn-primary');
      expect(ok).not.toBeNull();
      act(() => ok?.click());
      // The form validates asynchronously: a busy machine takes more than a turn or two.
      await vi.waitFor(
        async () => {
          await settle();
          expect(document.body.textContent).toContain('请输入分类名称');
        },
        { timeout: 10_000, interval: 20 },
      );
      expect(onSave).not.toHaveBeenCalled();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});
