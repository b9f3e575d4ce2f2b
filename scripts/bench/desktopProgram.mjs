// The desktop program a benchmark starts: the web client built against the test server's port,
// embedded in a shell build folder of the benchmark's own.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

function run(command, args, cwd, env = {}) {
  execFileSync(command, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'inherit'] });
}

/**
 * Builds the web client of `webTree` (a checkout; this one by default) against
 * http://127.0.0.1:`port` into `webRoot`, with the `webEnv` build settings, then the program
 * embedding it into `shellBuild` (this checkout's shell). Returns the program's path.
 */
export function buildDesktopProgram({ port, webRoot, shellBuild, webTree = root, webEnv = {} }) {
  run('npx', ['vite', 'build', '--logLevel', 'error', '--outDir', webRoot, '--emptyOutDir'], join(webTree, 'web'), {
    VITE_ONDARO_API_BASE_URL: `http://127.0.0.1:${port}`,
    ...webEnv,
  });
  run(
    'cmake',
    [
      '-S',
      join(root, 'shell'),
      '-B',
      shellBuild,
      '-G',
      'Ninja',
      '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
      `-DVELMORA_WEB_DIST=${webRoot}`,
      '-DVELMORA_BUILD_TESTS=OFF',
    ],
    root,
  );
  run('ninja', ['-j2', '-C', shellBuild, 'velmora-desk'], root);
  return join(shellBuild, 'bin/velmora-desk');
}
