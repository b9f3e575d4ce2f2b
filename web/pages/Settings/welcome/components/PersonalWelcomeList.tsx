import { EyeOutlined, PlusOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { maxWelcomeMessages } from '../model/welcomeMessages';
import type { WelcomePanelState } from '../panel/useWelcomePanel';
import styles from '../WelcomeTab.module.css';
import { WelcomeMessageCard } from './WelcomeMessageCard';

/** The agent's own welcome messages: the cards, adding one, save, preview and the mode switch. */
export function PersonalWelcomeList({ panel }: { panel: WelcomePanelState }) {
  const { list, record, saving, switching, uploading, busy, edits } = panel;
  return (
    <>
      {list.length === 0 ? (
        <div className={styles.welcomeHint}>尚未设置个人欢迎语，接通访客后将使用团队统一欢迎语。</div>
      ) : (
        <div className={styles.cardList}>
          {list.map((item, index) => (
            <WelcomeMessageCard
              key={item.id}
              message={item}
              index={index}
              busy={busy}
              editorDisabled={saving || switching}
              onContentChange={edits.content}
              onDelayChange={edits.delay}
              onDelete={edits.remove}
              onUploadingChange={edits.markUploading}
            />
          ))}
        </div>
      )}
      <Button
        type="dashed"
        block
        icon={<PlusOutlined />}
        disabled={busy || list.length >= maxWelcomeMessages}
        onClick={edits.add}
      >
        {`添加欢迎语（${list.length}/${maxWelcomeMessages}）`}
      </Button>
      <div className={styles.welcomeActions}>
        <Button type="primary" loading={saving} disabled={switching || uploading} onClick={panel.save}>
          保存欢迎语
        </Button>
        <Button icon={<EyeOutlined />} disabled={busy || list.length === 0} onClick={panel.openPreview}>
          预览
        </Button>
        <Button
          loading={switching}
          disabled={saving || uploading || !record}
          onClick={record?.usingMerchantDefault ? () => panel.setWantPersonal(false) : panel.switchMode}
        >
          {record?.usingMerchantDefault ? '返回团队欢迎语' : '使用团队统一欢迎语'}
        </Button>
        {uploading ? <span className={styles.welcomeHint}>图片上传中，请稍候</span> : null}
      </div>
    </>
  );
}
