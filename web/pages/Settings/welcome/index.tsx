import { WelcomeMessagesTab } from './WelcomeMessagesTab';

export default WelcomeMessagesTab;
