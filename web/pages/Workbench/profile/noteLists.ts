import type { ConversationNote } from '../model/conversationTypes';
import { toMillis } from '../../../core/text/time';

/** A note's identity: its real id, else its time, author and text. */
export function noteKey(note: ConversationNote): string {
  if (note.id && !note.id.startsWith('legacy-note')) return note.id;
  return [note.createdAt ?? note.updatedAt ?? '', note.agentId ?? '', note.content.trim()].join(':');
}

const timeOf = (note: ConversationNote) => toMillis(note.createdAt ?? note.updatedAt ?? '');

/** Later lists win on equal keys; blank notes go; oldest first, equal times in their order. */
export function mergeNoteLists(...lists: readonly (readonly ConversationNote[] | undefined)[]): ConversationNote[] {
  const byKey = new Map<string, ConversationNote>();
  for (const list of lists) {
    for (const note of list ?? []) {
      const content = note.content.trim();
      if (content) byKey.set(noteKey(note), { ...note, content });
    }
  }
  return [...byKey.values()].sort((a, b) => timeOf(a) - timeOf(b));
}

export const isEditableNote = (note: ConversationNote) => Boolean(note.id) && !note.id.startsWith('legacy-note');
