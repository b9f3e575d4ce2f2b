import { useEffect, useId, useRef, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import type { LoginChoice } from '../../../core/api/client';
import { choiceKey, choiceTexts } from '../model/loginChoices';
import { ChevronRightGlyph, CloseGlyph, ShopGlyph, Spinner } from './icons';
import { LoginAlert } from './LoginAlert';

export interface ChoiceDialogProps {
  choices: LoginChoice[];
  error: string;
  submitting: boolean;
  loadingChoiceKey: string | undefined;
  onChoose(choice: LoginChoice, key: string): void;
  onClose(): void;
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
        <ShopGlyph />
      </span>
      <span className="choiceCardMain">
        <span className="choiceCardTitle">
          <span className="choiceCardMerchant copyableText" title={texts.merchantName}>
            {texts.merchantName}
          </span>
          <span
            className={texts.kind === 'owner' ? 'loginTag loginTagOwner' : 'loginTag'}
            title={texts.kind === 'unknown' ? '身份待同步' : undefined}
          >
            {texts.kindLabel}
          </span>
          {texts.limited ? <span className="loginTag loginTagWarning">服务受限</span> : null}
        </span>
        <span className="choiceCardLine">
          <span className="copyableText">{texts.agentName}</span>
          <span className="choiceCardSeparator">·</span>
          <span>登录账号：</span>
          <span className="copyableText">{texts.loginAccount}</span>
        </span>
        {texts.subtitle ? <span className="choiceCardSubtitle copyableText">{texts.subtitle}</span> : null}
      </span>
      <span className="choiceCardEnd">{loading ? <Spinner /> : <ChevronRightGlyph />}</span>
    </button>
  );
}

/** Keeps Tab and Shift+Tab inside the dialog. */
function trapTab(event: KeyboardEvent<HTMLElement>) {
  const focusable = [...event.currentTarget.querySelectorAll<HTMLElement>('button:not(:disabled)')];
  if (focusable.length === 0) {
    event.preventDefault();
    return;
  }
  const first = focusable[0]!;
  const last = focusable[focusable.length - 1]!;
  if (event.shiftKey && document.activeElement === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && document.activeElement === last) {
    event.preventDefault();
    first.focus();
  }
}

/** The accounts the credentials open; a click on a card signs in with it. */
export function ChoiceDialog({ choices, error, submitting, loadingChoiceKey, onChoose, onClose }: ChoiceDialogProps) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);
  const open = choices.length > 0;

  // Focus moves into the dialog when it opens and back to where it was when it closes.
  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialog.current?.querySelector<HTMLElement>('.choiceCard')?.focus();
    return () => before?.focus();
  }, [open]);

  if (!open) return null;
  const close = () => {
    if (!submitting) onClose();
  };
  return createPortal(
    <div
      className="choiceMask"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={dialog}
        className="choiceDialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.stopPropagation();
            close();
          } else if (event.key === 'Tab') {
            trapTab(event);
          }
        }}
      >
        <div className="choiceHeader">
          <h2 className="choiceTitle" id={titleId}>
            选择登录商户
          </h2>
          {submitting ? null : (
            <button type="button" className="choiceClose" aria-label="关闭" onClick={close}>
              <CloseGlyph />
            </button>
          )}
        </div>
        <p className="choiceIntro">共 {choices.length} 个可登录商户，主账号已优先显示，点击卡片直接进入工作台。</p>
        {error ? <LoginAlert className="choiceError" text={error} /> : null}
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
      </div>
    </div>,
    document.body,
  );
}
