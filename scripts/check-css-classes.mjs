#!/usr/bin/env node
// Fails when two of the web client's style sheets style one class as their own element (see
// cssClassCollisions.mjs), naming the class and both sheets.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { classCollisions } from './cssClassCollisions.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const skipped = new Set(['node_modules', 'dist']);

function styleSheets(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return skipped.has(entry.name) ? [] : styleSheets(path);
    return entry.name.endsWith('.css') ? [{ file: relative(root, path), css: readFileSync(path, 'utf8') }] : [];
  });
}

const collisions = classCollisions(styleSheets(join(root, 'web')));
for (const { name, files } of collisions) {
  console.error(`.${name} is styled as its own element in both ${files[0]} and ${files[1]}`);
}
if (collisions.length > 0) {
  console.error('Give one of them a name of its own, or write the other use as :global(...) or a context.');
  process.exit(1);
}
