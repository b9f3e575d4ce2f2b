/** A piece of a quick-reply resource: text HTML, or one image or video. */
export interface QuickResourcePart {
  kind: 'text' | 'image' | 'video';
  contentHtml: string;
  name?: string;
  url?: string;
}

export type LocalAssetKind = 'image' | 'video' | 'voice' | 'file';

/** An attachment waiting in a draft until the agent sends. */
export interface ComposerAsset {
  id: string;
  source: 'local' | 'quick-reply';
  kind: LocalAssetKind | 'rich-text';
  /** Local files only. */
  file?: File;
  name: string;
  size: string;
  url?: string;
  /** Quick-reply media only: the part's sanitised HTML and the part itself. */
  contentHtml?: string;
  parts?: QuickResourcePart[];
}

export type DraftEntry = { kind: 'text'; text: string } | { kind: 'attachment'; file: ComposerAsset };

/** What the send pipeline sends: the draft's entries in document order at one revision. */
export interface DraftSnapshot {
  conversationId: string;
  revision: number;
  entries: DraftEntry[];
}

/** The node kind of an asset: a quick-reply asset's first part decides. */
export function assetNodeKind(asset: ComposerAsset): string {
  if (asset.source === 'quick-reply') return asset.parts?.[0]?.kind ?? 'file';
  return asset.kind;
}
