export interface ReceptionStyle {
  id: string;
  name: string;
}

export const STYLES_MISMATCH = '可接待风格数据不匹配，请重新加载';

/** The styles of an answer {items: [{id, name}]}; an answer without the list is a mismatch. */
export function receptionStylesOf(data: unknown): ReceptionStyle[] {
  const items = data !== null && typeof data === 'object' ? (data as { items?: unknown }).items : undefined;
  if (!Array.isArray(items)) throw new Error(STYLES_MISMATCH);
  const styles: ReceptionStyle[] = [];
  for (const item of items as unknown[]) {
    const record = item !== null && typeof item === 'object' ? (item as Record<string, unknown>) : {};
    const id = typeof record.id === 'string' ? record.id.trim() : '';
    if (!id || styles.some((style) => style.id === id)) continue;
    const name = typeof record.name === 'string' && record.name.trim() ? record.name.trim() : id;
    styles.push({ id, name });
  }
  return styles;
}
