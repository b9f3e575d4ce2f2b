export const SYSTEM_INBOX_ID = 'system:messages';
export const SUPPORT_INBOX_ID = 'Velmora:support';

/** The system and support inbox entries share the selection with conversations. */
export const isInboxId = (id: string) => id === SYSTEM_INBOX_ID || id === SUPPORT_INBOX_ID;
