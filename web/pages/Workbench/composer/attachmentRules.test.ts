// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ReplyPolicy } from '../replyGates/replyGate';
import { checkAttachment } from './attachmentRules';
import type { LocalAssetKind } from './draftTypes';

const MiB = 1024 * 1024;
const file = (name: string, type: string, size = 10) => {
  const made = new File([], name, { type });
  Object.defineProperty(made, 'size', { value: size });
  return made;
};

describe('checkAttachment', () => {
  it.each<[string, LocalAssetKind, File, ReplyPolicy, string]>([
    ['an AMR file under WeCom becomes a voice', 'file', file('a.amr', ''), 'wecom_policy', 'voice'],
    ['an AMR file with its audio type under WeCom', 'file', file('a.AMR', 'audio/amr'), 'wecom_policy', 'voice'],
    ['an AMR file elsewhere stays a file', 'file', file('a.amr', ''), 'visitor_presence', 'file'],
    ['a text file under WeCom stays a file', 'file', file('a.txt', 'application/octet-stream'), 'wecom_policy', 'file'],
    ['a recording elsewhere', 'voice', file('v.webm', 'audio/webm'), 'wechat_policy', '当前渠道暂不支持发送语音'],
    ['an empty recording', 'voice', file('v.webm', 'audio/webm', 0), 'wecom_policy', '未录到声音，请重新录音'],
    ['a recording over 2 MiB', 'voice', file('v.webm', 'audio/webm', 2 * MiB + 1), 'wecom_policy', '语音不能超过 2MB'],
    ['a GIF under WeCom', 'image', file('a.gif', 'image/gif'), 'wecom_policy', '微信客服图片仅支持 JPG、PNG 格式'],
    ['a GIF elsewhere', 'image', file('a.gif', 'image/gif'), 'visitor_presence', 'image'],
    [
      'a large PNG under WeCom',
      'image',
      file('a.png', 'image/png', 10 * MiB + 1),
      'wecom_policy',
      '微信客服图片不能超过 10MB',
    ],
    ['a JPG by name under WeCom', 'image', file('a.JPEG', ''), 'wecom_policy', 'image'],
    [
      'an MP4 of 10 MiB + 1 byte',
      'video',
      file('a.mp4', 'video/mp4', 10 * MiB + 1),
      'visitor_presence',
      'MP4 视频不能超过 10MB',
    ],
    ['a .mov video', 'video', file('a.mov', 'video/quicktime'), 'visitor_presence', '视频仅支持 MP4 格式'],
    ['an MP4 of 10 MiB', 'video', file('a.mp4', '', 10 * MiB), 'wecom_policy', 'video'],
  ])('%s', (_name, kind, picked, policy, outcome) => {
    const check = checkAttachment(kind, picked, policy);
    expect(check.ok ? check.kind : check.message).toBe(outcome);
  });
});
