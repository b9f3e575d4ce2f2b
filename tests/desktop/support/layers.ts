import type { Page } from 'playwright-core';

/**
 * Resolves once no finite animation or transition runs in the page: drawers slide and dialogs
 * zoom in, and what a click at a point hits is known only once they stand. A busy machine draws
 * the motion slowly, so this waits on the motion itself rather than on a time. Endless ones
 * (spinners) never end and do not count.
 */
export async function layersAtRest(page: Page): Promise<void> {
  await page.waitForFunction(
    () =>
      document
        .getAnimations()
        .every(
          (animation) =>
            animation.playState !== 'running' || animation.effect?.getComputedTiming().endTime === Infinity,
        ),
    undefined,
    { timeout: 15_000, polling: 100 },
  );
}
