import { QuickReplyPanel } from '../../../core/quickReply';
import { saveSpreadsheet } from '../../../desktop';
import { SingleColumnPane } from '../components/SettingsPane';
import { SettingsSection } from '../components/SettingsSection';

/** The quick-reply library, full size, for browsing and upkeep: nothing is inserted from here. */
export default function ShortcutsTab() {
  return (
    <SingleColumnPane>
      <SettingsSection
        title="快捷回复库"
        description="个人快捷语和图片可在此分类维护；团队资源由 SaaS 管理后台统一维护。"
      >
        <QuickReplyPanel saveSpreadsheet={saveSpreadsheet} />
      </SettingsSection>
    </SingleColumnPane>
  );
}
