import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';

// Suites that need several parts at once: the web client's modules against the real test server.
// Each browser suite drives its own Chromium and test server on a port of its own: one suite a
// core, two at least (much of a suite is waiting) and four at most, with room for a loaded machine.
export default defineConfig({
  root: __dirname,
  esbuild: { jsx: 'automatic' },
  test: {
    include: ['integration/**/*.test.ts', 'browser/**/*.test.ts'],
    environment: 'jsdom',
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits out the page's own animations on a loaded machine, not only a quiet one.
    expect: { poll: { timeout: 5000 } },
    maxWorkers: Math.min(4, Math.max(2, availableParallelism())),
    minWorkers: 1,
  },
});
