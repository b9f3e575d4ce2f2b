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
);
