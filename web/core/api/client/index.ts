import { request } from '../request';
import * as assistResources from './assistResources';
import * as agentStatus from './agentStatus';
import * as auth from './auth';
import * as conversationActions from './conversationActions';
import * as conversations from './conversations';
import * as customers from './customers';
import * as messages from './messages';
import * as offlineMessages from './offlineMessages';
import * as reports from './reports';
import * as settings from './settings';
import * as tickets from './tickets';
import * as uploads from './uploads';
import * as visitors from './visitors';
import * as welcomeMessages from './welcomeMessages';
import * as workbench from './workbench';

/** The one typed gateway to the server: every store and page calls these named operations. */
export const ApiClient = {
  request,
  login: auth.login,
  sendLoginSms: auth.sendLoginSms,
  smsLogin: auth.smsLogin,
  exchangeSsoTicket: auth.exchangeSsoTicket,
  createMerchantAdminLoginTicket: auth.createMerchantAdminLoginTicket,
  getCurrentAgentIdentity: auth.getCurrentAgentIdentity,
  getWorkbenchBootstrap: workbench.getWorkbenchBootstrap,
  getWorkbenchBadges: workbench.getWorkbenchBadges,
  listSystemMessages: workbench.listSystemMessages,
  markSystemMessagesRead: workbench.markSystemMessagesRead,
  updateAgentStatus: agentStatus.updateAgentStatus,
  saveSettings: settings.saveSettings,
  saveMobilePushWithDesktop: settings.saveMobilePushWithDesktop,
  changePassword: settings.changePassword,

  listConversations: conversations.listConversations,
  listConversationPage: conversations.listConversationPage,
  getConversation: conversations.getConversation,
  getConversationReplyState: conversations.getConversationReplyState,
  listMessages: conversations.listMessages,
  listConversationHistory: conversations.listConversationHistory,
  listRatings: conversations.listRatings,
  claimConversation: conversationActions.claimConversation,
  markConversationRead: conversationActions.markConversationRead,
  markConversationUnread: conversationActions.markConversationUnread,
  hideRecentConversations: conversationActions.hideRecentConversations,
  archiveChatConversations: conversationActions.archiveChatConversations,
  tagConversation: conversationActions.tagConversation,
  removeConversationTag: conversationActions.removeConversationTag,
  transferConversation: conversationActions.transferConversation,
  inviteRating: conversationActions.inviteRating,
  createTicket: conversationActions.createTicket,
  saveConversationRemark: conversationActions.saveConversationRemark,
  updateConversationRemark: conversationActions.updateConversationRemark,
  deleteConversationRemark: conversationActions.deleteConversationRemark,
  blockConversation: conversationActions.blockConversation,
  unblockConversation: conversationActions.unblockConversation,
  closeConversation: conversationActions.closeConversation,
  uploadConversationAsset: messages.uploadConversationAsset,
  sendConversationMessage: messages.sendConversationMessage,
  sendUploadedFile: messages.sendUploadedFile,
  recallConversationMessage: messages.recallConversationMessage,
  retryConversationMessage: messages.retryConversationMessage,

  refreshVisitors: visitors.refreshVisitors,
  batchInviteVisitors: visitors.batchInviteVisitors,
  inviteVisitor: visitors.inviteVisitor,
  startVisitorConversation: visitors.startVisitorConversation,
  saveVisitorRemark: visitors.saveVisitorRemark,
  saveVisitorName: visitors.saveVisitorName,
  saveVisitorFlag: visitors.saveVisitorFlag,
  getVisitorPresence: visitors.getVisitorPresence,
  getVisitorProfile: visitors.getVisitorProfile,
  listVisitorTimeline: visitors.listVisitorTimeline,
  listDodavaviPage: customers.listDodavaviPage,
  getDodavavi: customers.getDodavavi,
  contactDodavavi: customers.contactDodavavi,
  listOfflineMessages: offlineMessages.listOfflineMessages,
  markMessageRead: offlineMessages.markMessageRead,
  createTicketFromMessage: offlineMessages.createTicketFromMessage,
  listTickets: tickets.listTickets,
  getTicket: tickets.getTicket,
  getTicketThread: tickets.getTicketThread,
  changeTicketStatus: tickets.changeTicketStatus,
  assignTicket: tickets.assignTicket,
  addTicketComment: tickets.addTicketComment,
  getReportsOverview: reports.getReportsOverview,

  listAssistResourceCategories: assistResources.listAssistResourceCategories,
  listAssistResources: assistResources.listAssistResources,
  createAssistResourceCategory: assistResources.createAssistResourceCategory,
  updateAssistResourceCategory: assistResources.updateAssistResourceCategory,
  deleteAssistResourceCategory: assistResources.deleteAssistResourceCategory,
  createAssistResource: assistResources.createAssistResource,
  updateAssistResource: assistResources.updateAssistResource,
  deleteAssistResource: assistResources.deleteAssistResource,
  importAssistResources: assistResources.importAssistResources,
  exportAssistResources: assistResources.exportAssistResources,
  uploadAssistResourceImage: uploads.uploadAssistResourceImage,
  getWelcomeMessageStyles: welcomeMessages.getWelcomeMessageStyles,
  getWelcomeMessages: welcomeMessages.getWelcomeMessages,
  saveWelcomeMessages: welcomeMessages.saveWelcomeMessages,
  setWelcomeMessageMode: welcomeMessages.setWelcomeMessageMode,
  uploadWelcomeMessageImage: uploads.uploadWelcomeMessageImage,
  getVisitorSettingsForAllStyles: welcomeMessages.getVisitorSettingsForAllStyles,
  saveVisitorSettingsForAllStyles: welcomeMessages.saveVisitorSettingsForAllStyles,
  uploadProfileAvatar: uploads.uploadProfileAvatar,
};

export type ApiClientOperations = typeof ApiClient;

export type { AgentIdentity } from './agentIdentity';
export type { LoginChoice, LoginResult, SmsCodeReply } from './auth';
export type { AssistResource, AssistResourceCategory, AssistResourcePage } from './assistNormalizers';
export type { LabelledItem } from './labelledItems';
export type { VisitorProfile } from './visitorProfile';
export type { VisitorSnapshot } from './visitors';
