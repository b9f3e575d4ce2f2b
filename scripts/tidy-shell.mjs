// clang-tidy over the shell's own sources, the tests and fuzz targets aside.
//
// Nearly all of clang-tidy's time goes to parsing the Qt and standard headers and walking their
// declarations with every check, not to our own code. So the sources that share one compile
// command (one library) are read as one unit, a file that includes each of them: the headers are
// read and walked once a library instead of once a source, about a seventh of the work. A unit
// that does not compile as one (two sources with a clashing internal name) is checked source by
// source instead, so such a clash costs time, never a missed check.
//
// Usage: node scripts/tidy-shell.mjs <build folder> <output folder>
// Prints every fault and exits non-zero when there is any.
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const shell = join(root, 'shell');
const [build, out] = process.argv.slice(2).map((folder) => resolve(folder));
if (!build || !out) {
  console.error('usage: node scripts/tidy-shell.mjs <build folder> <output folder>');
  process.exit(2);
}

const isOwnSource = (file) =>
  file.startsWith(`${shell}/`) &&
  file.endsWith('.cpp') &&
  !file.startsWith(`${shell}/tests/`) &&
  !file.startsWith(`${shell}/fuzz/`);

// The build's compile commands without its precompiled headers (clang cannot read GCC's, and each
// file includes what it uses anyway) and without the source and object, which differ per file.
function sourcesByCommand() {
  const groups = new Map();
  const seen = new Set();
  for (const entry of JSON.parse(readFileSync(join(build, 'compile_commands.json'), 'utf8'))) {
    const file = resolve(entry.directory, entry.file);
    // A source built into two targets is checked once, with its first command.
    if (!isOwnSource(file) || seen.has(file)) continue;
    seen.add(file);
    const command = entry.command
      .replace(/ -Winvalid-pch -include \S*\/cmake_pch\.hxx/g, '')
      .replace(/ -o \S+/, '')
      .replace(/ -c \S+/, '');
    const key = `${entry.directory}\n${command}`;
    if (!groups.has(key)) groups.set(key, { directory: entry.directory, command, files: [] });
    groups.get(key).files.push(file);
  }
  return [...groups.values()];
}

function writeCompileCommands(folder, entries) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'compile_commands.json'), JSON.stringify(entries, null, 1));
}

const entryFor = (group, file) => ({
  directory: group.directory,
  file,
  command: `${group.command} -c ${file}`,
});

function runTidy(database, file) {
  return new Promise((done) => {
    const args = ['-quiet', `--config-file=${join(shell, '.clang-tidy')}`, '-p', database, file];
    const child = spawn('clang-tidy', args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (chunk) => (text += chunk));
    child.stderr.on('data', (chunk) => (text += chunk));
    child.on('close', (code) => done({ file, ok: code === 0, text }));
  });
}

// Runs the jobs with at most `limit` at a time, in order of their start.
async function inParallel(jobs, limit) {
  const results = [];
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const index = next++;
      results[index] = await jobs[index]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, jobs.length) }, worker));
  return results;
}

const doesNotCompile = (result) => result.text.includes('[clang-diagnostic-error]');

const groups = sourcesByCommand();
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const units = groups.map((group, index) => {
  const unit = join(out, `unit-${index}.cpp`);
  writeFileSync(
    unit,
    group.files.map((file) => `#include "${file}" // NOLINT(bugprone-suspicious-include)\n`).join(''),
  );
  return unit;
});
writeCompileCommands(
  out,
  groups.map((group, index) => entryFor(group, units[index])),
);
const limit = availableParallelism();
const unitResults = await inParallel(
  units.map((unit) => () => runTidy(out, unit)),
  limit,
);

const results = [];
const apart = [];
unitResults.forEach((result, index) => {
  if (doesNotCompile(result)) apart.push(groups[index]);
  else results.push(result);
});
if (apart.length > 0) {
  const database = join(out, 'apart');
  writeCompileCommands(
    database,
    apart.flatMap((group) => group.files.map((file) => entryFor(group, file))),
  );
  const files = apart.flatMap((group) => group.files);
  console.log(`tidy-shell: ${files.length} sources checked one by one (their unit does not compile)`);
  results.push(
    ...(await inParallel(
      files.map((file) => () => runTidy(database, file)),
      limit,
    )),
  );
}

const faults = new Set();
for (const result of results.filter((each) => !each.ok)) {
  const lines = result.text.split('\n').filter((line) => /(warning|error):/.test(line));
  if (lines.length === 0) lines.push(`${result.file}: clang-tidy failed\n${result.text}`);
  lines.forEach((line) => faults.add(line));
}
for (const fault of [...faults].sort()) console.log(fault);
const sources = groups.reduce((sum, group) => sum + group.files.length, 0);
console.log(
  `tidy-shell: ${sources} sources in ${groups.length} units, ${faults.size === 0 ? 'no faults' : `${faults.size} faults`}`,
);
process.exit(faults.size === 0 ? 0 : 1);
