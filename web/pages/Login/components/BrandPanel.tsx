import { useRef } from 'react';
import baidu from '../../../core/tables/channel-icons/baidu.png?no-inline';
import douyin from '../../../core/tables/channel-icons/douyin.png?no-inline';
import kuaishou from '../../../core/tables/channel-icons/kuaishou.png?no-inline';
import redbook from '../../../core/tables/channel-icons/redbook.png?no-inline';
import wechat from '../../../core/tables/channel-icons/wechat.png?no-inline';
import wecom from '../../../core/tables/channel-icons/wecom.png?no-inline';
import { BrandLogo } from '../../../layouts/AgentShell/BrandLogo';
import { useFloatingBadges } from '../floatMotion';

// The marks load as files: the whole channel table would weigh down the login route's script.
const PLATFORMS: { icon: string; name: string; x: number; y: number; duration: number; delay: number }[] = [
  { icon: douyin, name: '抖音', x: 4, y: 8, duration: 5.2, delay: 0 },
  { icon: wechat, name: '微信', x: 38, y: 0, duration: 5.8, delay: 0.6 },
  { icon: wecom, name: '企微', x: 70, y: 12, duration: 5.5, delay: 1.2 },
  { icon: redbook, name: '小红书', x: 14, y: 56, duration: 6.1, delay: 0.3 },
  { icon: kuaishou, name: '快手', x: 48, y: 48, duration: 5.4, delay: 0.9 },
  { icon: baidu, name: '百度', x: 78, y: 60, duration: 5.9, delay: 1.5 },
];

/** The decorative left half of the login page: brand, claim and the platforms the desk serves. */
export function BrandPanel() {
  const badges = useRef<(HTMLElement | null)[]>([]);
  useFloatingBadges(badges, PLATFORMS);
  return (
    <section className="loginBrand" aria-label="Velmora AI 客服全渠道能力">
      <div className="loginLaunchBadge" role="img" aria-label="全新上线">
        <BrandLogo size={22} />
        <span className="loginLaunchText" aria-hidden="true">
          全新上线
        </span>
        <span className="loginLaunchSpark" aria-hidden="true" />
      </div>
      <div className="loginBrandTitle" role="img" aria-label="Velmora打造全新 AI Agent 平台">
        <span aria-hidden="true">Velmora 打造全新</span>
        <span className="loginBrandTitleAccent" aria-hidden="true">
          AI Agent 平台
        </span>
      </div>
      <p className="loginBrandSubtitle">AI全天候智能接待，聚合全平台客流</p>
      <div className="loginPlatformCloud" role="group" aria-label="支持的接入平台">
        {PLATFORMS.map((platform, index) => (
          <div
            key={platform.name}
            ref={(badge) => {
              badges.current[index] = badge;
            }}
            className="loginPlatformBadge"
            style={{ left: `${platform.x}%`, top: `${platform.y}%` }}
          >
            <img src={platform.icon} alt={platform.name} draggable={false} />
            <span aria-hidden="true">{platform.name}</span>
          </div>
        ))}
      </div>
    </section>
  );
}
