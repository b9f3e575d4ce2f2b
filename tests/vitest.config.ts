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
    // A poll's budget holds on a busy two-core machine (pages render and animate slowly there);
    // it costs a quiet machine nothing, as a poll ends when its assertion holds.
    expect: { poll: { timeout: 15_000 } },
    maxWorkers: Math.min(4, Math.max(2, availableParallelism())),
    minWorkers: 1,
  },
});
