import { defineConfig } from 'vitest/config';

// Suites that need several parts at once: the web client's modules against the real test server.
export default defineConfig({
  root: __dirname,
  esbuild: { jsx: 'automatic' },
  test: {
    include: ['integration/**/*.test.ts', 'browser/**/*.test.ts'],
    environment: 'jsdom',
    testTimeout: 20000,
  },
});
