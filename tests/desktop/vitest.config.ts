import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The desktop end-to-end suite: one program at a time under the Xvfb and openbox that
// scripts/test-shell.sh provides. Run from the repository: npx vitest run --config tests/desktop/vitest.config.ts
export default defineConfig({
  root: path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..'),
  test: {
    include: ['desktop/**/*.test.ts'],
    testTimeout: 90_000,
    hookTimeout: 60_000,
    // The program's page answers slowly on a busy two-core machine: a poll waits as long as the
    // suite's own waitFor does, not the default second.
    expect: { poll: { timeout: 15_000 } },
    fileParallelism: false,
    pool: 'forks',
    poolOptions: { forks: { singleFork: true } },
  },
});
