import { message, type Modal } from 'antd';
import { ApiClient } from '../../../core/api/client';
import { runAction } from '../../../core/widgets/useAction';
import type { DodavaviProfile } from '../profile/profileTypes';
import { contactDetails, contactRows, needsCustomerContact, type ContactKind } from './contactCard';

type ModalApi = ReturnType<typeof Modal.useModal>[0];

const LABEL_STYLE = { display: 'inline', color: '#98a2b3' };
const VALUE_STYLE = { display: 'inline', margin: 0 };

/**
 * The visitor's e-mail or phone card; a customer's contact is read from the server first. Never
 * rejects: the runner shows a failed read.
 */
export async function showContactCard(
  modal: ModalApi,
  profile: DodavaviProfile | undefined,
  customerId: string | undefined,
  kind: ContactKind,
) {
  if (!profile) return;
  let items: { label: string; value: string }[] = [];
  if (needsCustomerContact(kind, profile, customerId)) {
    const result = await runAction(ApiClient.contactDodavavi(kind, customerId ?? ''), {
      loading: '联系方式加载中...',
      success: false,
    });
    if (!result) return;
    items = result.data ?? [];
  }
  const details = contactDetails(profile, items);
  if (kind === 'email' && !details.email) return void message.warning('当前访客没有留下邮箱');
  if (kind === 'phone' && !details.phone) return void message.warning('当前访客没有留下手机号');
  modal.info({
    title: kind === 'email' ? '邮箱信息' : '电话信息',
    okText: '知道了',
    content: (
      <dl>
        {contactRows(kind, details).map(([label, value]) => (
          <div key={label}>
            <dt style={LABEL_STYLE}>{label}：</dt>
            <dd style={VALUE_STYLE}>{value}</dd>
          </div>
        ))}
      </dl>
    ),
  });
}
