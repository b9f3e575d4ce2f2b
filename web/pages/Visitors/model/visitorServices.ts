/**
 * What the visitors page takes from the conversation workbench's visitor rules: display names,
 * how a visitor came and on what, and the texts of its trail. The app hands in the workbench's
 * own rules (web/app/visitorsPage.tsx), so both pages show a visitor alike.
 */

export interface VisitorPresentation {
  device?: 'mobile' | 'desktop' | null;
  sourceChannel?: 'baidu' | 'search360' | 'bing' | null;
  updatedAt?: string;
}

export type TrailEvent = Record<string, unknown>;

export interface VisitorServices {
  resolveVisitorDisplayName(record: unknown): string;
  deriveVisitorPresentation(record: unknown): VisitorPresentation | undefined;
  mergeVisitorPresentation(
    current: VisitorPresentation | undefined,
    incoming: VisitorPresentation | undefined,
  ): VisitorPresentation | undefined;
  /** A web entry shows the search engine it came from. */
  visitorDisplayChannel(row: { channel?: string; visitorPresentation?: VisitorPresentation }): string | undefined;
  describeTrailEvent(event: TrailEvent): { label: string };
  trailEventDetail(event: TrailEvent): string | undefined;
}
