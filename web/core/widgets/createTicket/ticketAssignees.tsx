import type { ReactNode } from 'react';
import type { AgentProfile } from '../../api/agentProfile';
import type { AgentPresence } from '../../presence/presenceRecords';
import { AgentStatusMeta, type AgentStatus } from '../../tables/statusTables';
import { UserAvatar } from '../UserAvatar';
import { trimmedString } from '../../records/readers';

export interface AssigneeOption {
  label: ReactNode;
  /** What the select shows once the option is chosen. */
  plainLabel: string;
  searchText: string;
  value: string;
}

function statusText(status: unknown): string {
  const raw = trimmedString(status);
  return AgentStatusMeta[raw as AgentStatus]?.text ?? raw;
}

interface Assignee {
  id: string;
  name: string;
  avatar: string;
  status: string;
  category: string;
  self: boolean;
}

function optionOf({ id, name, avatar, status, category, self }: Assignee): AssigneeOption {
  const shownName = self ? `${name} · 自己` : name;
  const plainLabel = [shownName, status].filter(Boolean).join(' · ');
  return {
    value: id,
    plainLabel,
    searchText: `${plainLabel} ${category}`,
    label: (
      <span style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <UserAvatar size={24} name={name} src={avatar || undefined} />
        <span style={{ display: 'flex', flexDirection: 'column', lineHeight: 1.3 }}>
          <span>{plainLabel}</span>
          <span style={{ color: '#98a2b3', fontSize: 12 }}>{category}</span>
        </span>
      </span>
    ),
  };
}

/** Who a new ticket may go to: the agent itself first, then every colleague, offline ones too. */
export function ticketAssigneeOptions(agent: AgentProfile | null, agents: readonly AgentPresence[]): AssigneeOption[] {
  const options: AssigneeOption[] = [];
  const listed = new Set<string>();
  const selfId = trimmedString(agent?.id);
  if (agent && selfId) {
    const entry = agents.find((candidate) => trimmedString(candidate.id) === selfId);
    options.push(
      optionOf({
        id: selfId,
        name: trimmedString(agent.name) || '客服',
        avatar: trimmedString(entry?.avatarUrl) || trimmedString(entry?.avatar) || trimmedString(agent.avatar),
        status: statusText(entry?.status),
        category: trimmedString(entry?.team) || trimmedString(agent.role) || '默认分类',
        self: true,
      }),
    );
    listed.add(selfId);
  }
  for (const entry of agents) {
    const id = trimmedString(entry.id);
    if (!id || listed.has(id)) continue;
    listed.add(id);
    options.push(
      optionOf({
        id,
        name: trimmedString(entry.name) || '客服',
        avatar: trimmedString(entry.avatarUrl) || trimmedString(entry.avatar),
        status: statusText(entry.status),
        category: trimmedString(entry.team) || '默认分类',
        self: false,
      }),
    );
  }
  return options;
}
