import { LoadingOutlined, RightOutlined, ShopOutlined } from '@ant-design/icons';
import { Alert, Modal, Tag, Tooltip } from 'antd';
import type { LoginChoice } from '../../../core/api/client';
import { choiceKey, choiceTexts } from '../model/loginChoices';

export interface ChoiceDialogProps {
  choices: LoginChoice[];
  error: string;
  submitting: boolean;
  loadingChoiceKey: string | undefined;
  onChoose(choice: LoginChoice, key: string): void;
  onClose(): void;
}

function KindTag({ kind, label }: { kind: string; label: string }) {
  if (kind === 'owner') return <Tag color="blue">{label}</Tag>;
  if (kind === 'member') return <Tag>{label}</Tag>;
  return (
    <Tooltip title="身份待同步">
      <Tag>{label}</Tag>
    </Tooltip>
  );
}

function ChoiceCard({
  choice,
  choiceKey: key,
  submitting,
  loading,
  onChoose,
}: {
  choice: LoginChoice;
  choiceKey: string;
  submitting: boolean;
  loading: boolean;
  onChoose(choice: LoginChoice, key: string): void;
}) {
  const texts = choiceTexts(choice);
  const className = ['choiceCard', loading && 'choiceCardActive', submitting && !loading && 'choiceCardDimmed']
    .filter(Boolean)
    .join(' ');
  return (
    <button
      type="button"
      className={className}
      aria-label={texts.accessibleName}
      aria-busy={loading || undefined}
      disabled={submitting}
      onClick={() => onChoose(choice, key)}
    >
      <span className="choiceCardIcon">
        <ShopOutlined />
      </span>
      <span className="choiceCardMain">
        <span className="choiceCardTitle">
          <span className="choiceCardMerchant copyableText" title={texts.merchantName}>
            {texts.merchantName}
          </span>
          <KindTag kind={texts.kind} label={texts.kindLabel} />
          {texts.limited ? <Tag color="warning">服务受限</Tag> : null}
        </span>
        <span className="choiceCardLine">
          <span className="copyableText">{texts.agentName}</span>
          <span className="choiceCardSeparator">·</span>
          <span>登录账号：</span>
          <span className="copyableText">{texts.loginAccount}</span>
        </span>
        {texts.subtitle ? <span className="choiceCardSubtitle copyableText">{texts.subtitle}</span> : null}
      </span>
      <span className="choiceCardEnd">{loading ? <LoadingOutlined /> : <RightOutlined />}</span>
    </button>
  );
}

/** The accounts the credentials open; a click on a card signs in with it. */
export function ChoiceDialog({ choices, error, submitting, loadingChoiceKey, onChoose, onClose }: ChoiceDialogProps) {
  return (
    <Modal
      open={choices.length > 0}
      title="选择登录商户"
      width={520}
      footer={null}
      centered
      closable={!submitting}
      maskClosable={!submitting}
      keyboard={!submitting}
      onCancel={onClose}
      destroyOnHidden
    >
      <p className="choiceIntro">共 {choices.length} 个可登录商户，主账号已优先显示，点击卡片直接进入工作台。</p>
      {error ? <Alert className="choiceError" type="error" showIcon message={error} /> : null}
      <div className="choiceList">
        {choices.map((choice, position) => {
          const key = choiceKey(choice, position);
          return (
            <ChoiceCard
              key={key}
              choice={choice}
              choiceKey={key}
              submitting={submitting}
              loading={loadingChoiceKey === key}
              onChoose={onChoose}
            />
          );
        })}
      </div>
    </Modal>
  );
}
