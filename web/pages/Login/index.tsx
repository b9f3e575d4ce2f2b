import { BrandLogo } from '../../layouts/AgentShell/BrandLogo';
import { BrandPanel } from './components/BrandPanel';
import { ChoiceDialog } from './components/ChoiceDialog';
import { ArrowRightGlyph, Spinner } from './components/icons';
import { LoginAlert } from './components/LoginAlert';
import { LoginForm } from './components/LoginForm';
import { useLoginFlow } from './useLoginFlow';
import './login.css';

const WAVING_HAND = '\u{1F44B}';

/**
 * "/login": SMS code or password sign-in, account choice, and the back office's ticket hand-over.
 * The page is the first an agent sees, so it is built from plain elements and its own style
 * sheet: the widget library loads with the workbench, not before the card can show.
 */
export default function Login() {
  const flow = useLoginFlow();
  const entering = flow.ticketState === 'exchanging' || flow.ticketState === 'exchanged';
  return (
    <div className="loginPage" data-nimbrel-drag-region="">
      <div className="loginPageContent">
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
                <Spinner className="loginTicketSpinner" />
                <span>验证完成后将自动进入工作台</span>
              </div>
            ) : (
              <>
                {flow.error ? <LoginAlert className="loginError" text={flow.error} /> : null}
                <LoginForm flow={flow} />
                <div className="loginTip">
                  <span>使用商户后台已开通的客服账号登录</span>
                  <button type="button" className="loginLink" onClick={flow.openRegistration}>
                    前往注册
                    <ArrowRightGlyph />
                  </button>
                </div>
              </>
            )}
          </div>
        </main>
        <footer className="loginFooter">© {new Date().getFullYear()} Velmora客服</footer>
      </div>
      <ChoiceDialog
        choices={flow.choices}
        error={flow.error}
        submitting={flow.submitting}
        loadingChoiceKey={flow.loadingChoiceKey}
        // The sign-in shows its own failure.
        onChoose={(choice, key) => void flow.chooseAccount(choice, key)}
        onClose={flow.closeChoices}
      />
    </div>
  );
}
