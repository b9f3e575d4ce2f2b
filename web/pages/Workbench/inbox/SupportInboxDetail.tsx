import { Badge, Button } from 'antd';
import { vendorContacts } from '../../../layouts/AgentShell/deploymentSettings';
import supportAvatar from '../components/supportAvatar.svg';
import { openOutside, VerifiedMark } from './SupportInboxThread';
import styles from './SupportInbox.module.css';

const siteLabel = (address: string) => {
  try {
    return new URL(address).host || address;
  } catch {
    return address;
  }
};

/** The vendor's contact card in the detail region while the support inbox is open. */
export function SupportInboxDetail() {
  const contact = vendorContacts();
  const rows: [string, React.ReactNode][] = [
    ['品牌', 'Velmora客服'],
    ['企业主体', contact.companyName],
    [
      '官方网站',
      contact.website ? (
        // The opening shows its own failure.
        <Button type="link" size="small" onClick={() => void openOutside(contact.website, '官方网站打开失败')}>
          {siteLabel(contact.website)}
        </Button>
      ) : (
        ''
      ),
    ],
    ['客服电话', contact.phone],
    ['客服邮箱', contact.email],
  ];
  return (
    <div className="detailPanel">
      <div className="VelmoraSupportDetailCard">
        <img className={styles.cardAvatar} src={supportAvatar} alt="" />
        <span className="copyableText">Velmora客服</span>
        <VerifiedMark />
        <Badge status="processing" text="在线咨询" />
      </div>
      <dl className={styles.contactList}>
        {rows.map(([label, value]) => (
          <div key={label} className={styles.contactRow}>
            <dt>{label}</dt>
            <dd className="copyableText">{value}</dd>
          </div>
        ))}
      </dl>
      <p className="copyableText">可在左侧固定入口随时发起咨询，了解产品使用、服务支持和业务合作信息。</p>
    </div>
  );
}
