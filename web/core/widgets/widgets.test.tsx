import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { ChannelMeta } from '../tables/channels';
import { ChannelTag } from './ChannelTag';
import { DetailList } from './DetailList';
import { DrawnWhileOpen } from './DrawnWhileOpen';
import { NameText } from './NameText';
import { SearchInput } from './SearchInput';
import { renderInto, type Rendered } from './testing/renderInto';
import { UserAvatar } from './UserAvatar';
import { VisitorAvatar } from './VisitorAvatar';

let rendered: Rendered | undefined;
const show = (node: Parameters<typeof renderInto>[0]) => (rendered = renderInto(node)).container;

afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
});

const avatarOf = (container: HTMLElement) => container.querySelector<HTMLElement>('.ant-avatar')!;

const classicSystemIdentity = {
  visitorIdentityVersion: 1,
  visitorIdentityMode: 'classic',
  visitorDisplayName: '上海123456',
  visitorDisplayAvatarUrl: '',
  visitorDisplayAvatarSource: 'system',
  visitorIdentityStyleId: 'style-1',
  widgetStyleId: 'style-1',
};

describe('UserAvatar', () => {
  it.each([
    ['an empty name', { name: '' }, 'A'],
    ['a name', { name: '王小明' }, '王'],
    ['children before the name', { name: '王小明', children: 'VIP' }, 'VIP'],
  ])('with %s shows its letter', (_case, props, letter) => {
    expect(avatarOf(show(<UserAvatar {...props} />)).textContent).toBe(letter);
  });

  it('shows 访 on the primary colour for a classic identity without avatar', () => {
    const avatar = avatarOf(show(<UserAvatar identity={classicSystemIdentity} background="red" />));
    expect(avatar.textContent).toBe('访');
    expect(avatar.style.background).toBe('var(--agent-primary)');
    expect(avatar.style.borderRadius).toBe('8px');
  });

  it('stays square with 8 px corners when an identity is given, whatever the shape', () => {
    const avatar = avatarOf(show(<UserAvatar shape="circle" identity={{}} style={{ borderRadius: 20 }} />));
    expect(avatar.className).toContain('ant-avatar-square');
    expect(avatar.style.borderRadius).toBe('8px');
  });

  it('draws a text picture as a covering image named after the agent', () => {
    const image = show(<UserAvatar src="https://cdn.example.cn/a.png" />).querySelector('img')!;
    expect(image.getAttribute('src')).toBe('https://cdn.example.cn/a.png');
    expect(image.alt).toBe('头像');
    expect(image.style.objectFit).toBe('cover');
  });

  it('shows the letter when its picture cannot be loaded', () => {
    const container = show(<UserAvatar name="林晓" src="https://cdn.example.cn/missing.png" />);
    act(() => {
      container.querySelector('img')!.dispatchEvent(new Event('error'));
    });
    expect(container.querySelector('img')).toBeNull();
    expect(avatarOf(container).textContent).toBe('林');
  });
});

describe('VisitorAvatar', () => {
  it('shows the WeChat mark on white for a WeChat visitor without picture', () => {
    const container = show(<VisitorAvatar channel="wechat" name="小王" />);
    const image = container.querySelector('img')!;
    expect(image.alt).toBe('微信默认头像');
    expect(image.getAttribute('src')).toBe(ChannelMeta.wechat.iconUrl);
    expect(image.style.padding).toBe('16%');
    expect(avatarOf(container).style.background).toBe('rgb(255, 255, 255)');
  });

  it.each([
    ['abc', 'rgb(137, 183, 246)', 'rgb(23, 32, 51)'],
    ['张三', 'rgb(120, 39, 170)', 'rgb(255, 255, 255)'],
  ])('colours the web visitor %s without picture from the palette', (name, background, text) => {
    const avatar = avatarOf(show(<VisitorAvatar channel="web" name={name} />));
    expect(avatar.textContent).toBe(Array.from(name)[0]);
    expect(avatar.style.background).toBe(background);
    expect(avatar.style.color).toBe(text);
  });

  it('is grey with a white letter when muted without picture', () => {
    const avatar = avatarOf(show(<VisitorAvatar channel="web" name="abc" muted />));
    expect(avatar.style.background).toBe('rgb(128, 128, 128)');
    expect(avatar.style.color).toBe('rgb(255, 255, 255)');
    expect(avatar.className).toContain('muted');
    expect(avatar.className).not.toContain('mutedImage');
  });

  it('veils a muted picture', () => {
    const avatar = avatarOf(show(<VisitorAvatar channel="web" src="https://cdn.example.cn/v.png" muted />));
    expect(avatar.className).toContain('mutedImage');
  });

  it('falls back to the platform mark once the picture fails to load', () => {
    const container = show(<VisitorAvatar channel="douyin" src="https://cdn.example.cn/broken.png" />);
    const picture = container.querySelector('img')!;
    expect(picture.alt).toBe('访客头像');
    act(() => {
      picture.dispatchEvent(new Event('error'));
    });
    expect(container.querySelector('img')!.alt).toBe('抖音默认头像');
  });
});

describe('the light avatar of rows', () => {
  const declarations = (element: HTMLElement) => element.style.cssText.split('; ').sort();
  const ownClasses = (element: HTMLElement) =>
    element.className.split(' ').filter((name) => name && !name.startsWith('ant-') && !name.startsWith('css-'));

  it.each([
    ['an agent letter', <UserAvatar key="a" size={32} name="王小明" accent />],
    ['an agent picture', <UserAvatar key="a" size={32} name="王小明" src="https://cdn.example.cn/a.png" accent />],
    ['a visitor from the palette', <VisitorAvatar key="v" size={32} channel="web" name="张三" vip />],
    ['a muted visitor', <VisitorAvatar key="v" size={32} channel="web" name="abc" muted />],
    ['a visitor picture', <VisitorAvatar key="v" size={32} channel="web" src="https://cdn.example.cn/v.png" />],
    ['a WeChat mark', <VisitorAvatar key="v" size={32} channel="wechat" name="小王" />],
    ['a classic identity without avatar', <VisitorAvatar key="v" size={32} identity={classicSystemIdentity} />],
  ])('draws %s as the widget does', (_case, avatar) => {
    const widget = avatarOf(show(avatar));
    const expected = {
      text: widget.textContent,
      style: declarations(widget),
      classes: ownClasses(widget),
      picture: widget.querySelector('img')?.outerHTML,
    };
    rendered?.unmount();
    const light = show(<avatar.type {...avatar.props} light />).firstElementChild as HTMLElement;
    expect(light.className).not.toContain('ant-avatar');
    expect({
      text: light.textContent,
      style: declarations(light),
      classes: ownClasses(light).filter((name) => name !== 'lightAvatar' && !name.includes('lightAvatar')),
      picture: light.querySelector('img')?.outerHTML,
    }).toEqual(expected);
  });
});

describe('DrawnWhileOpen', () => {
  it('draws nothing before the first opening, and keeps what it drew once closed (the closing motion)', () => {
    const dialog = (open: boolean) => (
      <DrawnWhileOpen open={open}>
        <span className="dialogBody">{String(open)}</span>
      </DrawnWhileOpen>
    );
    const container = show(dialog(false));
    expect(container.querySelector('.dialogBody')).toBeNull();
    rendered!.rerender(dialog(true));
    expect(container.querySelector('.dialogBody')?.textContent).toBe('true');
    rendered!.rerender(dialog(false));
    expect(container.querySelector('.dialogBody')?.textContent).toBe('false');
  });
});

describe('NameText', () => {
  it.each([
    ['a file name with a right-to-left override', 'photo\u202egpj.exe', 'photogpj.exe'],
    ['a name with an embedding and an isolate', '\u202bسارة\u202c \u2067x\u2069', 'سارة x'],
    ['a plain name', '张三', '张三'],
  ])('isolates %s and shows it in written order', (_case, name, shown) => {
    const element = show(<NameText text={name} />).querySelector('bdi');
    expect(element?.textContent).toBe(shown);
  });
});

describe('ChannelTag', () => {
  it('shows the unknown mark with the tooltip 未知 for a channel outside the table', () => {
    const icon = show(<ChannelTag channel="weixin" iconOnly />).querySelector<HTMLElement>('.channelTagIcon')!;
    expect(icon.title).toBe('未知');
    expect(icon.querySelector('img')!.getAttribute('src')).toBe(ChannelMeta.unknown.iconUrl);
  });

  it('shows the text 未知 without icon for the channel "unknown"', () => {
    const container = show(<ChannelTag channel="unknown" iconOnly />);
    expect(container.textContent).toBe('未知');
    expect(container.querySelector('img')).toBeNull();
  });

  it('shows the icon with a given text', () => {
    const container = show(<ChannelTag channel="douyin" text="自定义" />);
    expect(container.querySelector('img')!.getAttribute('src')).toBe(ChannelMeta.douyin.iconUrl);
    expect(container.querySelector('.copyableText')!.textContent).toBe('自定义');
  });

  it('greys the icon when muted', () => {
    expect(show(<ChannelTag channel="douyin" iconOnly muted />).querySelector('.channelTagMuted')).not.toBeNull();
  });
});

describe('SearchInput', () => {
  const widthOf = (container: HTMLElement) =>
    container.querySelector<HTMLElement>('.ant-input-affix-wrapper')!.style.width;

  it('is 240 px wide by default', () => {
    expect(widthOf(show(<SearchInput />))).toBe('240px');
  });

  it('takes a width from the style over the width property', () => {
    expect(widthOf(show(<SearchInput width={300} style={{ width: 180 }} />))).toBe('180px');
  });
});

describe('DetailList', () => {
  it('skips hidden items and shows 0 as text', () => {
    const container = show(
      <DetailList
        items={[
          { label: '姓名', value: '张三' },
          { label: '电话', value: '138', hidden: true },
          { label: '次数', value: 0 },
        ]}
      />,
    );
    const labels = Array.from(container.querySelectorAll('.ant-descriptions-item-label')).map(
      (cell) => cell.textContent,
    );
    expect(labels).toEqual(['姓名', '次数']);
    expect(Array.from(container.querySelectorAll('.copyableText')).map((cell) => cell.textContent)).toEqual([
      '张三',
      '0',
    ]);
  });
});
