import type { CSSProperties } from 'react';
import { Tooltip } from 'antd';
import { ChannelTag, UserAvatar, VisitorAvatar } from '../../../core/widgets';
import { sampleDisplayName, type SampleVisitor } from '../model/visitorSettings';
import { brandAgentAvatar, SAMPLE_VISITORS } from './sampleVisitors';
import styles from './VisitorIdentityPreview.module.css';

const FILL: CSSProperties = { display: 'block', width: '100%', height: '100%', objectFit: 'cover' };

function SampleAvatar({ sample, random, size = 42 }: { sample: SampleVisitor; random: boolean; size?: number }) {
  const name = sampleDisplayName(sample, random);
  return (
    <VisitorAvatar
      name={name}
      channel={sample.channel || 'web'}
      size={size}
      src={random ? <img src={sample.avatar} alt={`${name}的示例头像`} style={FILL} draggable={false} /> : undefined}
    >
      访
    </VisitorAvatar>
  );
}

/** What agents would see of visitors without a real identity, for the switch's current position. */
export function VisitorIdentityPreview({ random }: { random: boolean }) {
  const first = SAMPLE_VISITORS[0]!;
  const firstName = sampleDisplayName(first, random);
  return (
    <section className={styles.identityPreview} aria-label="客服端预览">
      <div className={styles.identityPreviewTitle}>客服端预览</div>
      <div className={styles.previewSection} aria-label="渠道头像预览" role="group">
        <div className={styles.previewSectionTitle}>渠道预览</div>
        <ul className={styles.sampleList}>
          {SAMPLE_VISITORS.map((sample, index) => {
            const name = sampleDisplayName(sample, random);
            return (
              <li
                key={sample.code}
                className={index === 0 ? `${styles.sampleRow} ${styles.sampleRowActive}` : styles.sampleRow}
              >
                <SampleAvatar sample={sample} random={random} />
                <div className={styles.sampleText}>
                  <div className={styles.sampleNameLine}>
                    <Tooltip title={name}>
                      <span className={`${styles.sampleName} copyableText`}>{name}</span>
                    </Tooltip>
                    <ChannelTag channel={sample.channel} iconOnly />
                  </div>
                  <div className={`${styles.sampleMessage} copyableText`}>{sample.message}</div>
                </div>
              </li>
            );
          })}
        </ul>
      </div>
      <div className={styles.previewSection} aria-label="对话效果预览" role="group">
        <div className={styles.previewSectionTitle}>对话效果</div>
        <div className={styles.chatWindow}>
          <div className={styles.identityPreviewHeader}>
            <SampleAvatar sample={first} random={random} size={30} />
            <span className={`${styles.sampleName} copyableText`}>{firstName}</span>
            <ChannelTag channel="web" iconOnly />
          </div>
          <div className={styles.identityPreviewBody}>
            <div className={styles.visitorMessage} aria-label="访客消息" role="group">
              <SampleAvatar sample={first} random={random} size={32} />
              <div className={`${styles.identityPreviewBubble} ${styles.visitorBubble} copyableText`}>
                {first.message}
              </div>
            </div>
            <div className={styles.agentMessage} aria-label="客服回复" role="group">
              <div className={`${styles.identityPreviewBubble} ${styles.agentBubble} copyableText`}>
                您好，请问有什么可以帮您？
              </div>
              <UserAvatar
                name="客服小安"
                size={32}
                src={<img src={brandAgentAvatar} alt="Velmora默认客服头像" style={FILL} draggable={false} />}
              />
            </div>
          </div>
        </div>
      </div>
    </section>
  );
}
