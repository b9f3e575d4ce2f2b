import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

// Built-ins newer than Chromium 102 (the desktop shell's engine) that the TypeScript lib still
// declares; the lib setting catches the rest at build time.
const newerThanEngine = [
  { object: 'AbortSignal', property: 'timeout', message: 'Not in Chromium 102: use a timer with an AbortController.' },
  { object: 'AbortSignal', property: 'any', message: 'Not in Chromium 102: forward aborts by hand.' },
];

// The web client's layers: app → pages → layouts → desktop → core. A relative import that climbs
// into a folder of a higher layer is refused where it starts.
const higherLayer = (folders, message) => ({
  regex: `^(\\.\\./)+(${folders.join('|')})(/|$)`,
  message,
});
const layerRule = (...patterns) => ['error', { patterns }];
const appOnly = higherLayer(['app'], 'web/app is the composition root: nothing below it imports it.');

// The page's storage belongs to the session and API modules; others go through their functions.
const storageGlobals = ['localStorage', 'sessionStorage', 'indexedDB'].map((name) => ({
  name,
  message: 'Storage belongs to core/session and core/api: use their functions.',
}));
const storageProperties = ['window', 'globalThis', 'self'].flatMap((object) =>
  storageGlobals.map(({ name, message }) => ({ object, property: name, message })),
);

// Long functions and files are split into parts with one concern each.
const functionCap = ['error', { max: 120, skipBlankLines: true, skipComments: true }];
const fileCap = ['error', { max: 400, skipBlankLines: true, skipComments: true }];
const testFiles = ['**/*.test.{ts,tsx}'];

export default tseslint.config(
  { ignores: ['**/node_modules/**', '**/dist/**', 'build/**', 'shell/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      'no-restricted-properties': ['error', ...newerThanEngine],
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      'no-control-regex': 'off',
      'max-lines': ['error', { max: 800 }],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
    },
  },
  {
    // Promises are awaited, handled, or dropped on purpose with `void` and a reason beside it.
    files: ['**/*.{ts,tsx}'],
    languageOptions: {
      parserOptions: {
        projectService: {
          // Built by their own configurations (the Vite config; the browser suites' test pages).
          allowDefaultProject: ['web/vite.config.ts', 'tests/browser/*.tsx'],
        },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': 'error',
    },
  },
  {
    files: ['web/**/*.{ts,tsx}'],
    ignores: [
      'web/core/session/**',
      'web/core/api/**',
      // Remembered sign-ins are the session's own records in IndexedDB.
      'web/core/rememberedSignIn/**',
      // The device id is the request layer's own record, kept by the text helpers.
      'web/core/text/deviceId.ts',
      // Notice state on the device: preferences, sound choices, processed notices, browser-kept sounds.
      'web/notify/**',
      '**/*.test.{ts,tsx}',
      '**/testing/**',
    ],
    rules: {
      'no-restricted-globals': ['error', ...storageGlobals],
      'no-restricted-properties': ['error', ...newerThanEngine, ...storageProperties],
    },
  },
  {
    files: ['web/core/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': layerRule(
        higherLayer(
          ['desktop', 'notify', 'layouts', 'pages'],
          'core imports no higher layer: take the bridge through core/desktopPort.',
        ),
        appOnly,
      ),
    },
  },
  {
    files: ['web/desktop/**/*.{ts,tsx}', 'web/tray-menu/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': layerRule(
        higherLayer(['notify', 'layouts', 'pages'], 'desktop imports only core.'),
        appOnly,
      ),
    },
  },
  {
    files: ['web/notify/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': layerRule(
        higherLayer(['layouts', 'pages'], 'The notice service reaches the shell through desktop and nothing above.'),
        appOnly,
      ),
    },
  },
  {
    files: ['web/layouts/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': layerRule(higherLayer(['pages'], 'A layout gets its pages through props.'), appOnly),
    },
  },
  {
    files: ['web/pages/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': layerRule(
        // From inside a page, a capitalised folder one climb up is another page.
        {
          regex: '^(\\.\\./)+[A-Z][A-Za-z0-9]*(/|$)',
          caseSensitive: true,
          message: 'A page imports no other page: share through core.',
        },
        appOnly,
      ),
    },
  },
  {
    files: ['web/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  {
    files: ['**/*.{js,mjs}'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // Tests keep the 800-line file cap above: a describe block is long by nature.
    files: ['web/**/*.{ts,tsx}', 'testserver/**/*.{ts,mjs}'],
    ignores: [...testFiles, '**/testing/**'],
    rules: { 'max-lines-per-function': functionCap, 'max-lines': fileCap },
  },
  {
    // Test support code and scripts: the function cap only.
    files: ['tests/**/*.{ts,tsx}', 'web/**/testing/**/*.{ts,tsx}', 'scripts/**/*.{js,mjs}'],
    ignores: testFiles,
    rules: { 'max-lines-per-function': functionCap },
  },
);
