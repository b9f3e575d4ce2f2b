// A benchmark page run in the program's engine: the page's entry (TypeScript importing this
// checkout's web client) bundled with its style sheets, the run it puts on `window` called once
// it has loaded, and the figures printed against their goals.
import { build } from 'esbuild';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { evaluateInEngine } from './engine.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The page's script: `entry` bundled for Chromium 102, its CSS added to the document first. */
async function bundlePage(entry, outdir) {
  const result = await build({
    stdin: { contents: entry, resolveDir: root, loader: 'ts' },
    bundle: true,
    platform: 'browser',
    format: 'iife',
    target: 'chrome102',
    write: false,
    outdir: resolve(root, outdir),
    jsx: 'automatic',
    logLevel: 'error',
    loader: { '.module.css': 'local-css', '.css': 'css', '.svg': 'dataurl', '.png': 'dataurl' },
    define: {
      'import.meta.env': '__viteEnv',
      'import.meta.glob': '__viteGlob',
      'process.env.NODE_ENV': '"production"',
    },
    minifyWhitespace: true,
    minifySyntax: true,
    // Class names stay readable: the runs find rows by them.
    banner: {
      js: 'var __viteEnv = { VITE_ONDARO_API_BASE_URL: "https://api.example.com" }; var __viteGlob = () => ({});',
    },
  });
  const script = result.outputFiles.find((file) => file.path.endsWith('.js')).text;
  const styles = result.outputFiles.find((file) => file.path.endsWith('.css'))?.text ?? '';
  return `(() => { const style = document.createElement('style'); style.textContent = ${JSON.stringify(styles)}; document.head.append(style); })();\n${script}`;
}

/**
 * Bundles `entry` (built into `outdir`), loads it in the engine and returns what the function it
 * sets as `window[run]` answers. `options` go to evaluateInEngine (`profilePath`, `exposeGc`).
 */
export async function runPageBench(entry, { outdir, run, ...options }) {
  return evaluateInEngine(
    await bundlePage(entry, outdir),
    `(async () => {
      for (let wait = 0; !window.${run}; wait += 1) {
        if (wait > 400) throw new Error('the benchmark bundle did not load');
        await new Promise((done) => setTimeout(done, 50));
      }
      return window.${run}();
    })()`,
    options,
  );
}

/** Prints `[label, value, unit, check?, goal?]` rows; true when every checked value meets its goal. */
export function printGoals(goals) {
  let met = true;
  for (const [label, value, unit, check, goal] of goals) {
    const verdict = check ? (check(value) ? ` (goal ${goal}: met)` : ` (goal ${goal}: OVER)`) : '';
    if (check) met &&= check(value);
    console.log(`  ${label}: ${value.toFixed(1)} ${unit}${verdict}`);
  }
  return met;
}
