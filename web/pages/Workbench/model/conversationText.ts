import { contentPlainText, messageContentSource } from '../../../core/records/messageContent';
import { previewText } from '../../../core/text/richText';
import {
  fieldKey,
  firstPresent,
  firstText,
  heldCopy,
  isRecord,
  keyList,
  readField,
  textOf,
} from '../../../core/records/readers';
import { isoTimeOrUnset, millisOf } from './times';
import type { ConversationNote } from './conversationTypes';
import { wechatEmojiToText } from './wechatEmoji';

const KIND_PLACEHOLDERS: Readonly<Record<string, string>> = {
  image: '[图片]',
  voice: '[语音]',
  video: '[视频]',
  file: '[文件]',
};

/** The message kind of a type word ("audio" is a voice message). */
export const kindOf = (value: unknown) => {
  const kind = textOf(value).toLowerCase();
  return kind === 'audio' ? 'voice' : kind;
};

export const kindPlaceholder = (kind: string) => KIND_PLACEHOLDERS[kind] ?? '';

/** Plain text of rich text for lists and summaries, face codes shown as emoji. */
export function summaryText(value: unknown): string {
  const text = typeof value === 'string' ? value : textOf(value);
  return wechatEmojiToText(previewText(text, '').trim());
}

/** The row text of a conversation's last message. */
const SUMMARY_KEYS = keyList(['summary']);
const LAST_MESSAGE_TYPE_KEYS = keyList(['lastMessageType', 'last_message_type']);
const MESSAGE_TYPE_KEYS = keyList(['messageType', 'message_type', 'type']);
const SUBJECT_KEYS = keyList(['subject']);
const LAST_MESSAGE = fieldKey('lastMessage');

/** The row text of a conversation without any message. */
export const NO_MESSAGE_TEXT = '暂无消息';

export function lastMessageText(record: unknown): string {
  const last = readField(record, LAST_MESSAGE);
  // A message object reads like a message: its HTML field is rich text, its content as typed.
  const text = isRecord(last)
    ? wechatEmojiToText(contentPlainText(messageContentSource(last)).trim()) ||
      summaryText(firstText(last, SUMMARY_KEYS))
    : summaryText(textOf(last));
  if (text) return text;
  const kind = kindOf(
    firstPresent(record, LAST_MESSAGE_TYPE_KEYS) ??
      (isRecord(last) ? firstPresent(last, MESSAGE_TYPE_KEYS) : undefined),
  );
  return kindPlaceholder(kind) || firstText(record, SUBJECT_KEYS) || NO_MESSAGE_TEXT;
}

const TAG_NAME_KEYS = keyList(['name', 'label', 'text']);
const TAG_LIST_KEYS = keyList(['tags', 'items', 'labels']);

const tagOf = (element: unknown) => (isRecord(element) ? firstText(element, TAG_NAME_KEYS) : textOf(element));

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** A JSON object begins with a quoted key; a brace list such as {a,"b"} does not. */
const JSON_OBJECT_START = /^\{\s*"(?:[^"\\]|\\.)*"\s*:/;

function stripOneQuotePair(part: string): string {
  let text = part.trim();
  if (text.startsWith('"')) text = text.slice(1);
  if (text.endsWith('"')) text = text.slice(0, -1);
  return text.trim();
}

/** Tags in any form the server writes them: lists, JSON, brace lists, comma lists. */
export function parseTags(value: unknown): string[] {
  if (Array.isArray(value)) return value.map(tagOf).filter(Boolean);
  if (typeof value !== 'string') return [];
  const text = value.trim();
  if (text === '' || text === '{}' || text === '[]') return [];
  if (text.startsWith('[') || JSON_OBJECT_START.test(text)) {
    const parsed = parseJson(text);
    if (Array.isArray(parsed)) return parseTags(parsed);
    if (isRecord(parsed)) return parseTags(firstPresent(parsed, TAG_LIST_KEYS));
  }
  if (text.startsWith('{') && text.endsWith('}')) {
    return text.slice(1, -1).split(',').map(stripOneQuotePair).filter(Boolean);
  }
  return text
    .split(/[,，]/)
    .map((part) => part.trim())
    .filter(Boolean);
}

const NOTE_LISTS = ['noteTimeline', 'note_timeline', 'internalNotes', 'internal_notes'];
const DIRECT_NOTES = ['note', 'notes', 'remark'];
const NOTE_LIST_KEYS = keyList(NOTE_LISTS);
const DIRECT_NOTE_KEYS = keyList(DIRECT_NOTES);
const NOTE_FIELD_KEYS = keyList([...NOTE_LISTS, ...DIRECT_NOTES]);
const NOTE_CONTENT_KEYS = keyList(['content', 'remark', 'note']);
const NOTE_ID_KEYS = keyList(['id', 'noteId', 'note_id']);
const NOTE_AGENT_ID_KEYS = keyList(['agentId', 'agent_id', 'operatorAgentId', 'operator_agent_id']);
const NOTE_AGENT_NAME_KEYS = keyList(['agentName', 'agent_name', 'operatorName', 'operator_name']);
const NOTE_CREATED_AT_KEYS = keyList(['createdAt', 'created_at']);
const NOTE_UPDATED_AT_KEYS = keyList(['updatedAt', 'updated_at']);

/** Whether a server copy says anything about its notes. */
export function carriesNoteFields(record: unknown): boolean {
  return firstPresent(record, NOTE_FIELD_KEYS) !== undefined;
}

const legacyNoteId = (position: number) => `legacy-note-${position}`;

function noteFromElement(element: unknown, position: number): ConversationNote | undefined {
  if (typeof element === 'string') {
    const content = element.trim();
    return content ? { id: legacyNoteId(position), content } : undefined;
  }
  if (!isRecord(element)) return undefined;
  const content = firstText(element, NOTE_CONTENT_KEYS);
  if (!content) return undefined;
  const note: ConversationNote = { id: firstText(element, NOTE_ID_KEYS) || legacyNoteId(position), content };
  const agentId = firstText(element, NOTE_AGENT_ID_KEYS);
  const agentName = firstText(element, NOTE_AGENT_NAME_KEYS);
  const createdAt = isoTimeOrUnset(firstPresent(element, NOTE_CREATED_AT_KEYS));
  const updatedAt = isoTimeOrUnset(firstPresent(element, NOTE_UPDATED_AT_KEYS));
  if (agentId) note.agentId = agentId;
  if (agentName) note.agentName = agentName;
  if (createdAt) note.createdAt = createdAt;
  if (updatedAt) note.updatedAt = updatedAt;
  return note;
}

/** Only these can begin a JSON text; any other note text is plain (and not worth a failed parse). */
const JSON_TEXT_START = /^\s*[[{"\-0-9tfn]/;

function noteElements(source: unknown): unknown[] {
  if (typeof source === 'string') {
    const parsed = JSON_TEXT_START.test(source) ? parseJson(source) : undefined;
    if (parsed === undefined) return source.trim() ? [source] : [];
    return noteElements(parsed);
  }
  if (Array.isArray(source)) return source;
  return isRecord(source) ? [source] : [];
}

/** A conversation's internal notes, oldest first. */
export function normalizeNoteTimeline(record: unknown): ConversationNote[] {
  const elements = noteElements(firstPresent(record, NOTE_LIST_KEYS));
  // Held lists keep the notes: the notes and their array are copies, allocated young (see heldCopy).
  const notes: ConversationNote[] = [];
  for (let position = 0; position < elements.length; position += 1) {
    const note = noteFromElement(elements[position], position);
    if (note) notes.push(heldCopy(note));
  }
  if (notes.length === 0) {
    const direct = firstText(record, DIRECT_NOTE_KEYS);
    return direct ? [{ id: 'legacy-note-direct', content: direct }] : [];
  }
  // Array sort is stable, so notes of one time keep their source order.
  return notes.sort((a, b) => millisOf(a.createdAt) - millisOf(b.createdAt)).slice();
}
