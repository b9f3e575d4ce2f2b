#!/usr/bin/env node
// The first load's budget: the JavaScript that the sign-in route needs (the page's entry, the
// login page and everything they import statically) stays at or under 120 KiB gzip. React, the
// router and our own start-up code weigh about 98 KiB; the widget library alone would break it.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const BUDGET_KIB = 120;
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

const files = [...closure(['index.html', 'pages/Login/index.tsx'])]
  .map((key) => manifest[key].file)
  .filter((file) => file.endsWith('.js'));
const bytes = files.reduce((sum, file) => sum + gzipSync(readFileSync(join(dist, file)), { level: 9 }).length, 0);
const kib = (bytes / 1024).toFixed(1);

if (bytes > BUDGET_KIB * 1024) {
  console.error(`size budget: the sign-in route loads ${kib} KiB of JavaScript (gzip), over ${BUDGET_KIB} KiB`);
  process.exit(1);
}
console.log(`size budget: the sign-in route loads ${kib} KiB of JavaScript (gzip), budget ${BUDGET_KIB} KiB`);
