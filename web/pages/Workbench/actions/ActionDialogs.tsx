import { Input, Modal, Select, Space, Typography } from 'antd';
import { useEffect, useMemo, useState } from 'react';
import { useStoreSelector } from '../../../core/stores';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import type { ConversationActions } from './conversationActions';
import { DEFAULT_RATING_TEXT } from './conversationActions';
import { keptTarget, transferTargets } from './guards';
import { DefaultQuickTags } from './quickTags';

const RATING_LIMIT = 180;

interface DialogsInput {
  actions: ConversationActions;
  agentId: string;
  selectedId: string;
  scope: string;
  tagSaving: boolean;
  refreshPresence(): void;
}

interface TransferDialogProps {
  open: boolean;
  actions: ConversationActions;
  agentId: string;
  onClose(): void;
}

/** The colleagues a conversation can go to; it reads them itself, so presence frames redraw it alone. */
function TransferDialog({ open, actions, agentId, onClose }: TransferDialogProps) {
  const agents = useStoreSelector('presence', (snapshot) => snapshot.agents);
  const [target, setTarget] = useState<string>();
  const targets = useMemo(() => transferTargets(agents, agentId), [agents, agentId]);
  useEffect(() => setTarget((chosen) => keptTarget(targets, chosen)), [targets]);
  return (
    <Modal
      title="转接会话"
      open={open}
      okText="确认转接"
      cancelText="取消"
      okButtonProps={{ disabled: targets.length === 0 }}
      onCancel={onClose}
      // The transfer shows its own outcome; the dialog closes once it is sent.
      onOk={() => {
        void actions
          .submitTransfer(
            target ?? '',
            targets.map((entry) => entry.value),
          )
          .then((done) => done && onClose());
      }}
    >
      <Space direction="vertical" style={{ width: '100%' }}>
        <Typography.Text style={{ color: '#667085' }}>
          选择接收人后会同步会话上下文、访客资料和最近消息。
        </Typography.Text>
        <Select
          style={{ width: '100%' }}
          placeholder="选择在线客服"
          disabled={targets.length === 0}
          options={targets}
          value={target}
          onChange={setTarget}
        />
      </Space>
    </Modal>
  );
}

/** The 转接, 邀评 and 打标签 dialogs with their state; the header's buttons call the openers. */
export function useActionDialogs(input: DialogsInput) {
  const { actions, agentId, selectedId, scope, tagSaving } = input;
  const [transferOpen, setTransferOpen] = useState(false);
  const [ratingOpen, setRatingOpen] = useState(false);
  const [ratingText, setRatingText] = useState(DEFAULT_RATING_TEXT);
  const [tagOpen, setTagOpen] = useState(false);
  const [preset, setPreset] = useState<string>(DefaultQuickTags[0]);
  const [customTag, setCustomTag] = useState('');

  useEffect(() => setTagOpen(false), [selectedId, scope]);

  const openTransfer = () => {
    if (!actions.canAct(actions.selected())) return;
    setTransferOpen(true);
    input.refreshPresence();
  };
  const openRating = () => {
    if (actions.ratingCheck(actions.selected()) === 'ok') setRatingOpen(true);
  };
  const openTag = () => {
    if (actions.canTag()) setTagOpen(true);
  };
  // The removal shows its own outcome.
  const removeTag = (tag: string) => void actions.saveConversationTag(tag, true);

  const submitTag = async () => {
    const tag = customTag.trim() || preset;
    const conversationId = selectedId;
    setTagOpen(false);
    const saved = await actions.saveConversationTag(tag, false);
    if (actions.selected()?.id !== conversationId) return;
    if (saved) setCustomTag('');
    else setTagOpen(true);
  };
  const canTag = actions.canTag();

  const element = (
    <>
      <DrawnWhileOpen open={transferOpen}>
        <TransferDialog
          open={transferOpen}
          actions={actions}
          agentId={agentId}
          onClose={() => setTransferOpen(false)}
        />
      </DrawnWhileOpen>
      <DrawnWhileOpen open={ratingOpen}>
        <Modal
          title="发送邀评"
          className="ratingInviteModal"
          open={ratingOpen}
          okText="发送邀评"
          cancelText="取消"
          onCancel={() => setRatingOpen(false)}
          onOk={() => {
            const check = actions.ratingCheck(actions.selected());
            if (check === 'close') setRatingOpen(false);
            if (check !== 'ok') return;
            setRatingOpen(false);
            // The invitation shows its own outcome.
            void actions.submitRatingInvite(ratingText);
          }}
        >
          <Input.TextArea
            className="ratingInviteTextarea"
            rows={4}
            maxLength={RATING_LIMIT}
            value={ratingText}
            onChange={(event) => setRatingText(event.target.value)}
          />
          <div className="ratingInviteCount">{`${ratingText.length} / ${RATING_LIMIT}`}</div>
        </Modal>
      </DrawnWhileOpen>
      <DrawnWhileOpen open={tagOpen}>
        <Modal
          title="打标签"
          open={tagOpen}
          okText="保存标签"
          cancelText="取消"
          okButtonProps={{ disabled: !canTag || tagSaving || (!customTag.trim() && !preset), loading: tagSaving }}
          onCancel={() => setTagOpen(false)}
          // The save shows its own outcome; a refused one opens the dialog again.
          onOk={() => void submitTag()}
        >
          <Space direction="vertical" style={{ width: '100%' }}>
            <Select
              style={{ width: '100%' }}
              value={preset}
              options={DefaultQuickTags.map((tag) => ({ label: tag, value: tag }))}
              onChange={setPreset}
            />
            <Input
              allowClear
              placeholder="或输入自定义标签"
              value={customTag}
              onChange={(event) => setCustomTag(event.target.value)}
            />
          </Space>
        </Modal>
      </DrawnWhileOpen>
    </>
  );
  return { element, openTransfer, openRating, openTag, removeTag };
}

export type ActionDialogs = ReturnType<typeof useActionDialogs>;
