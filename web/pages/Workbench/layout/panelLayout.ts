export interface StoredPanelWidths {
  left?: number;
  right?: number;
}

export interface PanelLayout {
  left: number;
  right: number;
  leftMin: number;
  leftMax: number;
  rightMax: number;
  drawerMode: boolean;
  rightVisible: boolean;
}

export interface PanelDefaults {
  list: number;
  detail: number;
  listMinimum: number;
}

export const RIGHT_MIN = 280;
const DRAWER_BELOW = 1080;

/** round(min(high, max(low, value))): crossed bounds resolve to the upper one. */
export const clampWidth = (value: number, low: number, high: number) =>
  Math.round(Math.min(high, Math.max(low, value)));

function storedMember(value: unknown, low: number, high: number): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? clampWidth(value, low, high) : undefined;
}

/** The widths the agent set, member by member; anything unreadable is dropped. */
export function readStoredPanelWidths(text: string | null): StoredPanelWidths {
  try {
    const parsed: unknown = JSON.parse(text ?? '{}');
    if (!parsed || typeof parsed !== 'object') return {};
    const record = parsed as Record<string, unknown>;
    const widths: StoredPanelWidths = {};
    const left = storedMember(record.left, 180, 420);
    const right = storedMember(record.right, 280, 520);
    if (left !== undefined) widths.left = left;
    if (right !== undefined) widths.right = right;
    return widths;
  } catch {
    return {};
  }
}

/** The detail panel's width is settled first; the list gets what remains beside the chat's minimum. */
export function computePanelLayout(
  pageWidth: number,
  defaults: PanelDefaults,
  stored: StoredPanelWidths,
  collapsed: boolean,
): PanelLayout {
  const width = Math.max(0, Math.floor(pageWidth));
  const drawerMode = width < DRAWER_BELOW;
  const leftMin = Math.min(defaults.listMinimum, width);
  const centreMin = Math.min(drawerMode ? 360 : 460, width - leftMin);
  const rightVisible = !drawerMode && !collapsed;
  const right = clampWidth(
    stored.right ?? defaults.detail,
    RIGHT_MIN,
    rightVisible ? Math.min(520, width - centreMin - leftMin) : 520,
  );
  const leftMax = Math.min(420, width - centreMin - (rightVisible ? right : 0));
  const left = clampWidth(stored.left ?? defaults.list, leftMin, leftMax);
  const rightMax = rightVisible ? Math.min(520, width - centreMin - left) : 520;
  return { left, right, leftMin, leftMax, rightMax, drawerMode, rightVisible };
}

export const sameLayout = (a: PanelLayout | undefined, b: PanelLayout) =>
  a !== undefined && (Object.keys(b) as (keyof PanelLayout)[]).every((key) => a[key] === b[key]);
