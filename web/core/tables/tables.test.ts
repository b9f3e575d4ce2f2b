// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { AvatarPlatformChannels, CHANNEL_IDS, ChannelFilterOptions, ChannelMeta } from './channels';
import { AgentStatusFilterOptions, OfflineMessageStatusMeta } from './statusTables';

describe('shared tables', () => {
  it('lists 33 channels with unknown last, and 32 filter channels without it', () => {
    expect(Object.keys(ChannelMeta)).toEqual([...CHANNEL_IDS]);
    expect(CHANNEL_IDS).toHaveLength(33);
    expect(CHANNEL_IDS.at(-1)).toBe('unknown');
    expect(ChannelFilterOptions).toHaveLength(33);
    expect(ChannelFilterOptions[0]).toEqual({ label: '全部渠道', value: 'all' });
    expect(ChannelFilterOptions.map((option) => option.value)).not.toContain('unknown');
  });

  it('has a picture for every channel', () => {
    for (const id of CHANNEL_IDS) expect(ChannelMeta[id].iconUrl, id).not.toBe('');
    expect(AvatarPlatformChannels).toHaveLength(15);
  });

  it('offers no away filter and shows read and replied alike', () => {
    expect(AgentStatusFilterOptions.map((option) => option.value)).toEqual(['all', 'online', 'busy', 'offline']);
    expect(OfflineMessageStatusMeta.read).toEqual(OfflineMessageStatusMeta.replied);
  });
});
