// Times the workbench models in Node and in the program's engine (a bare Qt WebEngine window,
// Chromium 102): normalising and applying 5,000 server conversations (goal 50 ms), normalising
// and merging 10,000 messages (goal 100 ms), the same batch with messages that name an echo and
// a server copy held apart (within 1.5 times the batch without them), a page of 10,000 into a
// conversation holding them (a full reload, goal 50 ms: no long task) and one realtime message
// into a conversation of 20,000 (goal 1 ms); the goals hold in the engine. Run from the
// repository root:
//   node scripts/bench-workbench-models.mjs [--runs N] [--node-only] [--no-new-ids] [--profile FILE]
// --profile writes the engine's CPU profile of the run (summed up by scripts/bench/profileSummary.mjs).
// Without a display the engine runs under xvfb-run; its window is built on first use.
import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { evaluateInEngine } from './bench/engine.mjs';

const root = resolve(import.meta.dirname, '..');
const runsArgument = process.argv.indexOf('--runs');
const runs = runsArgument > 0 ? Number(process.argv[runsArgument + 1]) : 15;
const nodeOnly = process.argv.includes('--node-only');
const profileArgument = process.argv.indexOf('--profile');
const profilePath = profileArgument > 0 ? resolve(process.argv[profileArgument + 1]) : undefined;
// Upserting new ids one by one took seconds a run before the list index: --no-new-ids leaves it out.
const options = JSON.stringify({ newIds: !process.argv.includes('--no-new-ids') });
if (!Number.isInteger(runs) || runs < 1) throw new Error('--runs needs a positive whole number');

const entry = `
  import * as conversationNormalize from './web/pages/Workbench/model/normalizeConversation';
  import * as conversationMerge from './web/pages/Workbench/model/conversationMerge';
  import * as conversationList from './web/pages/Workbench/model/conversationList';
  import * as messageNormalize from './web/pages/Workbench/model/normalizeMessage';
  import * as batchMerge from './web/pages/Workbench/model/messageBatchMerge';
  import * as messageMerge from './web/pages/Workbench/model/messageMerge';
  import * as messageList from './web/pages/Workbench/model/messageList';
  import * as webAddress from './web/core/visitors/webAddress';
  import * as webAddressCases from './web/core/visitors/webAddressCases';
  import { runWorkbenchModels } from './scripts/bench/workbenchModelsWork.mjs';
  const models = {
    ...conversationNormalize, ...conversationMerge, ...conversationList,
    ...messageNormalize, ...batchMerge, ...messageMerge, ...messageList, ...webAddress, ...webAddressCases,
  };
  export const run = (runs, options) => runWorkbenchModels(models, runs, options);
  if (typeof window !== 'undefined') window.runWorkbenchModels = run;
`;

/** Bundles the models and the measurements; Vite's import.meta additions become stand-ins. */
async function bundle(platform) {
  const result = await build({
    stdin: { contents: entry, resolveDir: root, loader: 'ts' },
    bundle: true,
    platform,
    format: platform === 'node' ? 'esm' : 'iife',
    target: platform === 'node' ? 'node20' : 'chrome102',
    write: false,
    jsx: 'automatic',
    logLevel: 'error',
    // A model the checked-out tree lacks is left out of the run.
    plugins: [missingModulesAsEmpty],
    define: { 'import.meta.env': '__viteEnv', 'import.meta.glob': '__viteGlob' },
    // A built client always has an API base, against which relative asset addresses resolve.
    banner: {
      js: 'var __viteEnv = { VITE_ONDARO_API_BASE_URL: "https://api.example.com" }; var __viteGlob = () => ({});',
    },
  });
  return result.outputFiles[0].text;
}

const missingModulesAsEmpty = {
  name: 'missing-as-empty',
  setup(builder) {
    builder.onResolve({ filter: /\/(conversationList|messageList|webAddress|webAddressCases)$/ }, async (args) => {
      if (args.pluginData === 'inner') return undefined;
      const options = { resolveDir: args.resolveDir, kind: args.kind, pluginData: 'inner' };
      const found = await builder.resolve(args.path, options);
      return found.errors.length > 0 ? { path: args.path, namespace: 'missing' } : found;
    });
    builder.onLoad({ filter: /.*/, namespace: 'missing' }, () => ({ contents: '', loader: 'js' }));
  },
};

async function runInNode() {
  const dir = mkdtempSync(join(tmpdir(), 'bench-workbench-'));
  const file = join(dir, 'models.mjs');
  writeFileSync(file, await bundle('node'));
  try {
    return (await import(pathToFileURL(file).href)).run(runs, JSON.parse(options));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const format = (ms) => (ms < 1 ? `${(ms * 1000).toFixed(0)} µs` : `${ms.toFixed(1)} ms`);

function report(where, rows) {
  let met = true;
  console.log(`${where}:`);
  for (const row of rows) {
    if (row.ratio !== undefined) {
      const within = row.ratio <= row.limit;
      console.log(`  ${row.label}: ${row.ratio.toFixed(2)} times (goal ${row.limit}: ${within ? 'met' : 'OVER'})`);
      if (where.startsWith('engine')) met &&= within;
      continue;
    }
    if (row.same !== undefined) {
      console.log(`  ${row.label}: ${row.same ? 'yes' : 'NO'}`);
      met &&= row.same;
      continue;
    }
    const verdict =
      row.goal === undefined
        ? ''
        : row.median <= row.goal
          ? ` (goal ${row.goal} ms: met)`
          : ` (goal ${row.goal} ms: OVER)`;
    console.log(
      `  ${row.label}: median ${format(row.median)}, min ${format(row.min)}, max ${format(row.max)}${verdict}`,
    );
    if (where.startsWith('engine') && row.goal !== undefined) met &&= row.median <= row.goal;
  }
  return met;
}

let met = report(`node ${process.version} (${runs} runs)`, await runInNode());
if (!nodeOnly) {
  const rows = await evaluateInEngine(
    await bundle('browser'),
    `(async () => {
      for (let wait = 0; !window.runWorkbenchModels; wait += 1) {
        if (wait > 400) throw new Error('the benchmark bundle did not load');
        await new Promise((done) => setTimeout(done, 50));
      }
      return window.runWorkbenchModels(${runs}, ${options});
    })()`,
    { profilePath },
  );
  met = report(`engine: Qt WebEngine bare window (${runs} runs)`, rows) && met;
}
if (!met) process.exitCode = 1;
