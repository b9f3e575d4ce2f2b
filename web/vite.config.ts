import { availableParallelism } from 'node:os';
import { resolve } from 'node:path';
import { searchForWorkspaceRoot } from 'vite';
import { defineConfig } from 'vitest/config';
import { contentSecurityPolicyPlugin } from './vitePlugins/contentSecurityPolicy';

// The desktop shell renders with Chromium 102: syntax is lowered to it, and the
// TypeScript lib plus lint rules keep newer built-ins out.
const engineTarget = 'chrome102';

export default defineConfig({
  root: __dirname,
  esbuild: { jsx: 'automatic' },
  plugins: [contentSecurityPolicyPlugin()],
  // VELMORA_REACT_PROFILING=1 (benchmarks only): React's profiling build, which times each
  // component's render for the commit hook that the switch benchmark reads.
  resolve: process.env.VELMORA_REACT_PROFILING
    ? { alias: [{ find: /^react-dom$/, replacement: 'react-dom/profiling' }] }
    : undefined,
  // Each component's style sheet is a CSS module; class names stay as written, because the
  // end-to-end suites, the desktop runtime and antd overrides select by them. So each class has
  // one sheet that styles it (scripts/check-css-classes.mjs).
  css: { modules: { generateScopedName: '[local]' } },
  build: {
    target: engineTarget,
    cssTarget: engineTarget,
    outDir: 'dist',
    emptyOutDir: true,
    reportCompressedSize: true,
    // Read by scripts/check-size-budget.mjs to find what the sign-in route loads.
    manifest: true,
    rollupOptions: {
      // antd marks its modules "use client" for server rendering, which a client bundle ignores.
      onwarn(warning, warn) {
        if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
      },
      input: {
        index: resolve(__dirname, 'index.html'),
        'tray-menu': resolve(__dirname, 'tray-menu.html'),
      },
      output: {
        hashCharacters: 'hex',
        // The built-in notice sounds sit under "static/" as <stem>.<8 hex digits>.wav.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.wav'))
            ? 'static/[name].[hash:8][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
    // The built-in notice sounds live above the web client (resources/sounds); Vitest run with a
    // relative --root would otherwise allow only the web folder.
    fs: { allow: [searchForWorkspaceRoot(__dirname)] },
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'jsdom',
    // A worker a core: the files are short, and Vitest's default leaves one core to itself.
    maxWorkers: availableParallelism(),
    // Vitest's 5 s default is too short for antd's forms and dialogs under jsdom on a busy 2-core
    // machine; the tests' own waits carry their budgets.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    // The same class names as the build's, which the tests select by.
    css: { modules: { classNameStrategy: 'non-scoped' } },
  },
});
