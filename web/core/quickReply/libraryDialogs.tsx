import type { Modal } from 'antd';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import type { WarnDialog } from './libraryTypes';

type ModalApi = ReturnType<typeof Modal.useModal>[0];

/** The panel's dialogs, drawn by its Modal.useModal instance: the deletion checks and the import warning. */
export function libraryDialogs(modal: ModalApi) {
  const warn: WarnDialog = (title, [summary, ...errors]) => {
    modal.warning({
      title,
      content: (
        <div>
          <p>{summary}</p>
          {errors.map((line) => (
            <p key={line}>{line}</p>
          ))}
        </div>
      ),
    });
  };
  // The dialogs settle through their own buttons; nothing waits for them.
  const confirmCategoryDelete = (
    category: AssistResourceCategory,
    remove: (category: AssistResourceCategory) => Promise<void>,
  ) =>
    void modal.confirm({
      title: '删除这个分类？',
      content: '分类中的资源会自动移入未分类。',
      okText: '删除',
      okButtonProps: { danger: true },
      cancelText: '取消',
      onOk: () => remove(category),
    });
  const confirmResourceDelete = (resource: AssistResource, remove: (resource: AssistResource) => Promise<void>) =>
    void modal.confirm({
      title: '删除这条资源？',
      content: '删除后无法恢复。',
      okText: '删除',
      okButtonProps: { danger: true },
      cancelText: '取消',
      onOk: () => remove(resource),
    });
  return { warn, confirmCategoryDelete, confirmResourceDelete };
}
