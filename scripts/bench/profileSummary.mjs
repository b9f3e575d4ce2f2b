// Prints the functions of a CPU profile (as `evaluateInEngine` writes it) with the most
// self time, and the time under each (total), to see where a benchmark spends:
//   node scripts/bench/profileSummary.mjs PROFILE.json [--top N]
import { readFileSync } from 'node:fs';

const [file] = process.argv.slice(2);
if (!file) throw new Error('usage: profileSummary.mjs PROFILE.json [--top N]');
const topArgument = process.argv.indexOf('--top');
const top = topArgument > 0 ? Number(process.argv[topArgument + 1]) : 40;
const { nodes, samples, timeDeltas } = JSON.parse(readFileSync(file, 'utf8'));

const byId = new Map(nodes.map((node) => [node.id, node]));
const parentOf = new Map();
for (const node of nodes) for (const child of node.children ?? []) parentOf.set(child, node.id);

const selfMs = new Map();
for (let index = 0; index < samples.length; index += 1) {
  const id = samples[index];
  selfMs.set(id, (selfMs.get(id) ?? 0) + (timeDeltas[index] ?? 0) / 1000);
}

const nameOf = ({ callFrame: frame }) =>
  `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
const self = new Map();
const total = new Map();
let all = 0;
for (const [id, ms] of selfMs) {
  all += ms;
  const name = nameOf(byId.get(id));
  self.set(name, (self.get(name) ?? 0) + ms);
  // A function counts once per sample however deep it recurses.
  const seen = new Set();
  for (let at = id; at !== undefined; at = parentOf.get(at)) {
    const outer = nameOf(byId.get(at));
    if (seen.has(outer)) continue;
    seen.add(outer);
    total.set(outer, (total.get(outer) ?? 0) + ms);
  }
}

const rows = [...self].sort((a, b) => b[1] - a[1]).slice(0, top);
console.log(`${all.toFixed(0)} ms sampled; self ms, total ms, function`);
for (const [name, ms] of rows) {
  console.log(`${ms.toFixed(1).padStart(8)} ${(total.get(name) ?? 0).toFixed(1).padStart(8)}  ${name}`);
}
