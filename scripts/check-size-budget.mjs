#!/usr/bin/env node
// Load budgets: the JavaScript (gzip) that each page the agent opens first needs, counted from the
// build manifest as the chunks it names and everything they import statically.
// - The sign-in route: the page's entry and the login page. React, the router and our own start-up
//   code weigh about 98 KiB; the widget library alone would break 120.
// - The workbench route, where a signed-in start opens: the entry, the signed-in layout with
//   antd's statics and their theme, and the workbench page (about 635 KiB, antd and tiptap most).
// - The tray popup's page, loaded hidden at every start: plain elements and the bridge (about 2).
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const ROUTES = [
  { name: 'the sign-in route', budgetKiB: 120, chunks: ['index.html', 'pages/Login/index.tsx'] },
  {
    name: 'the workbench route',
    budgetKiB: 680,
    chunks: [
      'index.html',
      'layouts/AgentShell/index.tsx',
      'core/widgets/antdStatics/statics.ts',
      'app/staticHolderTheme.tsx',
      'pages/Workbench/index.tsx',
    ],
  },
  { name: 'the tray popup', budgetKiB: 8, chunks: ['tray-menu.html'] },
];

// The built client to weigh: the folder given, else web/dist.
const dist = process.argv[2]
  ? resolve(process.argv[2])
  : join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'dist');
const manifest = JSON.parse(readFileSync(join(dist, '.vite', 'manifest.json'), 'utf8'));

/** The chunk keys a route needs: its own and every static import, transitively. */
function closure(keys) {
  const seen = new Set();
  const visit = (key) => {
    if (seen.has(key)) return;
    const chunk = manifest[key];
    if (!chunk) throw new Error(`the build manifest has no entry ${key}`);
    seen.add(key);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  keys.forEach(visit);
  return seen;
}

const gzipSizes = new Map();
const gzipSize = (file) => {
  if (!gzipSizes.has(file)) gzipSizes.set(file, gzipSync(readFileSync(join(dist, file)), { level: 9 }).length);
  return gzipSizes.get(file);
};

let over = false;
for (const { name, budgetKiB, chunks } of ROUTES) {
  const files = [...closure(chunks)].map((key) => manifest[key].file).filter((file) => file.endsWith('.js'));
  const bytes = files.reduce((sum, file) => sum + gzipSize(file), 0);
  const kib = (bytes / 1024).toFixed(1);
  if (bytes > budgetKiB * 1024) {
    console.error(`size budget: ${name} loads ${kib} KiB of JavaScript (gzip), over ${budgetKiB} KiB`);
    over = true;
  } else {
    console.log(`size budget: ${name} loads ${kib} KiB of JavaScript (gzip), budget ${budgetKiB} KiB`);
  }
}
if (over) process.exit(1);
