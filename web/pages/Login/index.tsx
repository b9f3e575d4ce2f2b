import { ArrowRightOutlined } from '@ant-design/icons';
import { Alert, Button, ConfigProvider, Spin } from 'antd';
import { useStore } from '../../core/stores';
import { BrandLogo } from '../../layouts/AgentShell/BrandLogo';
import { BrandPanel } from './BrandPanel';
import { ChoiceDialog } from './ChoiceDialog';
import { LoginForm } from './LoginForm';
import { useLoginFlow } from './useLoginFlow';
import './login.css';

const WAVING_HAND = '\u{1F44B}';

/** "/login": SMS code or password sign-in, account choice, and the back office's ticket hand-over. */
export default function Login() {
  const { currentStyle } = useStore('appearance');
  const flow = useLoginFlow();
  const entering = flow.ticketState === 'exchanging' || flow.ticketState === 'exchanged';
  return (
    <ConfigProvider theme={currentStyle.antdTheme} button={{ autoInsertSpace: false }}>
      <div className="loginPage" data-nimbrel-drag-region="">
        <BrandPanel />
        <main className="loginCardSlot">
          <div className="loginCard">
            <div className="loginCardBrand">
              <BrandLogo size={52} />
              <div>
                <div className="loginCardProduct">Velmora客服</div>
                <div className="loginCardProductSub">Agent Workspace</div>
              </div>
            </div>
            <h1 className="loginHeading">{entering ? '正在进入客服端' : `欢迎回来 ${WAVING_HAND}`}</h1>
            <p className="loginSubheading">
              {entering ? '正在安全验证主账号身份' : '登录到你的客服工作台，开始今天的接待'}
            </p>
            {entering ? (
              <div className="loginTicketProgress" role="status" aria-live="polite">
                <Spin />
                <span>验证完成后将自动进入工作台</span>
              </div>
            ) : (
              <>
                {flow.error ? <Alert className="loginError" type="error" showIcon message={flow.error} /> : null}
                <LoginForm flow={flow} />
                <div className="loginTip">
                  <span>使用商户后台已开通的客服账号登录</span>
                  <Button type="link" size="small" onClick={flow.openRegistration}>
                    前往注册
                    <ArrowRightOutlined />
                  </Button>
                </div>
              </>
            )}
          </div>
        </main>
        <footer className="loginFooter">© {new Date().getFullYear()} Velmora客服</footer>
        <ChoiceDialog
          choices={flow.choices}
          error={flow.error}
          submitting={flow.submitting}
          loadingChoiceKey={flow.loadingChoiceKey}
          onChoose={(choice, key) => void flow.chooseAccount(choice, key)}
          onClose={flow.closeChoices}
        />
      </div>
    </ConfigProvider>
  );
}
