import { useClock } from '../clock/ClockText';
import type { ConversationItem } from '../model/conversationTypes';
import { visitorPresenceDisplay } from '../../../core/visitors/visitorPresence';
import type { DodavaviProfile } from '../profile/profileTypes';
import type { PresenceClock } from '../store/storeTypes';
import { ProfileHeader } from './ProfileHeader';
import { profileRows } from './profileRows';
import { RecentPageVisits } from './RecentPageVisits';
import type { PageVisitsApi } from './usePageVisits';
import styles from './DetailPanel.module.css';

interface ProfileInfoProps {
  profile: DodavaviProfile;
  conversation?: ConversationItem;
  /** The conversation ended and is not a recent one: the header is greyed whatever the presence. */
  ended: boolean;
  vip: boolean;
  presenceClock: PresenceClock;
  /** Reads the visitor's page visits behind 最近活跃; without it the row is the time alone. */
  pageVisitsApi?: PageVisitsApi;
  /** The signed-in agent: the page visits are read anew for each. */
  agentId?: string;
  onNameChange?(name: string): Promise<boolean>;
  onViewTrail?(): void;
  onAction?(kind: 'email' | 'phone'): void;
}

const LABEL_STYLE = { color: '#98a2b3', width: 78 } as const;

/** The profile tab: the header and the rows; its presence line follows the presence clock. */
export function ProfileInfo(props: ProfileInfoProps) {
  const { profile } = props;
  const presence = visitorPresenceDisplay(
    { visitorStatus: profile.status, visitorLastSeenAt: profile.lastSeenAt, ...profile },
    useClock(props.presenceClock),
  );
  const visitorId = profile.visitorId ?? '';
  const lastSeen =
    visitorId && props.pageVisitsApi && profile.lastSeen ? (
      <RecentPageVisits
        key={`${props.agentId ?? ''}\n${visitorId}`}
        api={props.pageVisitsApi}
        visitorId={visitorId}
        lastSeen={profile.lastSeen}
        currentPage={profile.currentPage}
        pageTitle={profile.pageTitle}
        recentEvents={profile.recentEvents}
      />
    ) : (
      profile.lastSeen
    );
  const rows = profileRows(profile, props.conversation, presence.label, lastSeen);
  return (
    <div className={styles.tabBody}>
      <ProfileHeader
        profile={profile}
        vip={props.vip}
        muted={props.ended || presence.state !== 'online'}
        presence={presence}
        onNameChange={props.onNameChange}
        onViewTrail={props.onViewTrail}
        onAction={props.onAction}
      />
      <dl className={styles.rows}>
        {rows.map((row) => (
          <div key={row.label} className={styles.row}>
            <dt style={LABEL_STYLE}>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
