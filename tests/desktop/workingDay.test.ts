import { describe, expect, it } from 'vitest';
import { createProfile, removeProfile } from './support/desktopApp';
import { stopSessionServices } from './support/sessionServices';
import { runWorkingDay, SHIFT, shorterShift, TWO_MINUTES } from './support/workingDay';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the day's server runs
// there. The suite runs the two-minute form; scripts/bench-working-day.mjs runs the shift, or its
// first VELMORA_WORKING_DAY_MINUTES minutes.
const port = process.env.VELMORA_TEST_API_PORT;
const minutes = Number(process.env.VELMORA_WORKING_DAY_MINUTES);
const shift = minutes > 0 ? shorterShift(minutes) : SHIFT;
const figures = process.env.VELMORA_WORKING_DAY === 'shift' ? shift : TWO_MINUTES;

describe.skipIf(!port)('a working day in the desktop program', () => {
  it(
    `loses no message, send or notice across reconnects and a restart (${figures.label})`,
    async () => {
      const profile = createProfile();
      try {
        const report = await runWorkingDay(figures, port!, profile);
        console.log(`working day report: ${JSON.stringify(report, null, 2)}`);
        expect(report.viewFaults).toEqual([]);
        expect(report.sendFaults).toEqual([]);
        expect(report.noticeFaults).toEqual([]);
        expect(report.restarts).toBe(1);
        expect(report.reconnects).toBeGreaterThanOrEqual(figures.faults);
        // Visitors still writing when the server restarts are not taken up again by its new simulator.
        expect(report.visitorMessages).toBeGreaterThanOrEqual(0.6 * figures.conversations * figures.messagesPerVisitor);
      } finally {
        await stopSessionServices();
        removeProfile(profile);
      }
    },
    figures.trafficMs * 3 + 300_000,
  );
});
