import type { SampleVisitor } from '../model/visitorSettings';
import avatar061 from './assets/avatar-061.webp';
import avatar084 from './assets/avatar-084.webp';
import avatar118 from './assets/avatar-118.webp';
import avatar173 from './assets/avatar-173.webp';
import avatar205 from './assets/avatar-205.webp';

export { default as brandAgentAvatar } from './assets/Velmora-logo-avatar.webp';

export const SAMPLE_VISITORS: readonly SampleVisitor[] = [
  { channel: 'web', name: '茶室岸', code: '083721', city: '成都', avatar: avatar061, message: '您好，想咨询一下' },
  {
    channel: 'official_account',
    name: '路过林间',
    code: '519406',
    city: '杭州',
    avatar: avatar084,
    message: '请问现在有人吗？',
  },
  { channel: 'douyin', name: '春天的橘光', code: '260835', city: '南京', avatar: avatar118, message: '想了解一下产品' },
  {
    channel: 'kuaishou',
    name: '云听风入',
    code: '704192',
    city: '苏州',
    avatar: avatar173,
    message: '可以介绍一下吗？',
  },
  { channel: 'wechat', name: '夏天的风', code: '391658', city: '上海', avatar: avatar205, message: '想咨询一下服务' },
];
