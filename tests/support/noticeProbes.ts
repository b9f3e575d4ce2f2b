import type { Page } from 'playwright-core';

// Counts the notice sounds the page starts (a decoded sound file, or the three notes of the chime)
// and the in-app notices it opens (each opening renders a new description), with their texts.
export const PAGE_PROBES = () => {
  const started = { buffers: 0, chimeNotes: 0, openings: [] as string[], durations: [] as number[] };
  (window as unknown as { __noticeSounds: typeof started }).__noticeSounds = started;
  const body = '.ondaro-message-notice-body';
  const observer = new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node instanceof Element)
          for (const opened of node.matches(body) ? [node] : node.querySelectorAll(body))
            started.openings.push(opened.textContent ?? '');
  });
  observer.observe(document, { childList: true, subtree: true });
  // Held by the page, so it lives as long as the document.
  (window as unknown as { __noticeObserver: MutationObserver }).__noticeObserver = observer;
  // A buffer source has a start of its own; an oscillator inherits the scheduled source's.
  const bufferStart = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: [number?, number?, number?]) {
    started.buffers += 1;
    started.durations.push(Math.round((this.buffer?.duration ?? 0) * 100) / 100);
    return bufferStart.apply(this, args);
  };
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function (this: AudioScheduledSourceNode, when?: number) {
    if (this instanceof OscillatorNode && this.type === 'triangle') started.chimeNotes += 1;
    return start.call(this, when);
  };
};
export const soundsPlayed = (page: Page) =>
  page.evaluate(() => {
    const { buffers, chimeNotes } = (window as unknown as { __noticeSounds: { buffers: number; chimeNotes: number } })
      .__noticeSounds;
    return buffers + chimeNotes / 3;
  });

export const noticeOpenings = (page: Page) =>
  page.evaluate(() => (window as unknown as { __noticeSounds: { openings: string[] } }).__noticeSounds.openings);
export const notices = (page: Page) => page.locator('.ondaro-message-notice');
