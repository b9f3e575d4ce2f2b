import type { WorkbenchTab } from '../model/conversationTypes';
import type { WorkbenchCore } from './workbenchCore';

/** "?tab=<tab>" with the conversation when there is one: the page's own form of its query. */
export function tabQuery(tab: WorkbenchTab, conversationId = ''): string {
  return conversationId ? `?tab=${tab}&conversationId=${encodeURIComponent(conversationId)}` : `?tab=${tab}`;
}

/** Takes conversationId out of the page query when it names the id; the other keys stay. */
export function removeQueryConversation(core: WorkbenchCore, id: string): void {
  const page = core.deps.page;
  const query = new URLSearchParams(page.currentQuery());
  if (query.get('conversationId') !== id) return;
  query.delete('conversationId');
  const rest = query.toString();
  page.replaceQuery(rest ? `?${rest}` : '');
}
