import { AudioOutlined } from '@ant-design/icons';
import { Alert, Button, Modal, Tooltip } from 'antd';
import { useVoiceRecording } from './useVoiceRecording';
import { canRecord } from './voiceRecording';

/** Records a voice message in the composer; the file waits in the draft until sent. */
export function VoiceRecorder({ disabled, onRecorded }: { disabled: boolean; onRecorded(file: File): void }) {
  const possible = canRecord();
  const { open, state, error, elapsed, start, stop, cancel } = useVoiceRecording(disabled, onRecorded);

  return (
    <>
      <Tooltip title={possible ? '录制语音（最长 60 秒）' : '当前环境无法录音，请使用支持麦克风的 HTTPS 页面或桌面端'}>
        <Button
          type="text"
          size="small"
          aria-label="录制语音"
          icon={<AudioOutlined />}
          disabled={disabled || !possible}
          onMouseDown={(event) => event.preventDefault()}
          // The recording shows its own failure.
          onClick={() => void start()}
        />
      </Tooltip>
      <Modal
        title="录制语音"
        open={open}
        width={360}
        maskClosable={false}
        destroyOnClose
        onCancel={cancel}
        footer={[
          <Button key="cancel" onClick={cancel}>
            取消
          </Button>,
          state === 'recording' ? (
            <Button key="stop" type="primary" onClick={stop}>
              完成录音
            </Button>
          ) : (
            // The recording shows its own failure.
            <Button key="start" type="primary" loading={state === 'requesting'} onClick={() => void start()}>
              开始录音
            </Button>
          ),
        ]}
      >
        {error ? (
          <Alert type="error" showIcon message={error} />
        ) : (
          <div>{state === 'requesting' ? '正在请求麦克风权限…' : `正在录音 ${Math.floor(elapsed / 1000)} / 60 秒`}</div>
        )}
        <div style={{ marginTop: 8, color: '#667085' }}>完成后可在待发送区试听，点击发送后才发送给客户。</div>
      </Modal>
    </>
  );
}
