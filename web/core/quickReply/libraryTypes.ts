import type { ApiClient } from '../api/client';

export type LibraryApi = Pick<
  typeof ApiClient,
  | 'listAssistResourceCategories'
  | 'listAssistResources'
  | 'createAssistResourceCategory'
  | 'updateAssistResourceCategory'
  | 'deleteAssistResourceCategory'
  | 'createAssistResource'
  | 'updateAssistResource'
  | 'deleteAssistResource'
  | 'importAssistResources'
  | 'exportAssistResources'
>;

export interface CategoryValues {
  name: string;
  sortOrder?: number | null;
  enabled: boolean;
}

export interface ResourceValues extends Omit<CategoryValues, 'name'> {
  categoryId?: string | null;
  title: string;
  contentHtml: string;
}

/** Shows the partial-import warning; the panel passes its Modal.useModal instance. */
export type WarnDialog = (title: string, lines: string[]) => void;

/**
 * Saves an export as a file: false when the agent cancels. The shell saves through its own
 * dialog and a browser downloads; the page that shows the panel brings the one it runs in.
 */
export type SaveSpreadsheet = (bytes: Uint8Array, fileName: string) => Promise<boolean>;
