// Reads an import file off the page's thread: a large sheet takes seconds to parse.
import { readImportRows } from './resourceSheet';

export type ImportRowsAnswer = { rows: ReturnType<typeof readImportRows> } | { error: string };

self.onmessage = (event: MessageEvent<ArrayBuffer>) => {
  let answer: ImportRowsAnswer;
  try {
    answer = { rows: readImportRows(event.data) };
  } catch (error) {
    answer = { error: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
};
