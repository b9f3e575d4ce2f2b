// The shell builds the benchmarks run, each in a build folder of its own: the desktop program with
// the web client built against the test server's port, or another target of the shell.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

function run(command, args, cwd, env = {}) {
  execFileSync(command, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'inherit'] });
}

/**
 * A benchmark's build folders under build/`name`: where its web client is built (`webRoot`), the
 * shell build (`shellBuild`; BENCH_SHELL_BUILD names one to reuse, only the embedded client built
 * again) and the checkout whose web client is measured (`webTree`; BENCH_WEB_TREE, this one by default).
 */
export function benchFolders(name) {
  const work = join(root, 'build', name);
  return {
    webRoot: join(work, 'web'),
    shellBuild: resolve(process.env.BENCH_SHELL_BUILD ?? join(work, 'shell')),
    webTree: resolve(process.env.BENCH_WEB_TREE ?? root),
  };
}

/** Configures `shellBuild` (this checkout's shell, embedding `webDist`, no tests) and builds `target` there. */
export function buildShellTarget(shellBuild, webDist, target) {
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
      `-DVELMORA_WEB_DIST=${webDist}`,
      '-DVELMORA_BUILD_TESTS=OFF',
    ],
    root,
  );
  run('ninja', ['-j2', '-C', shellBuild, target], root);
}

/**
 * Builds the web client of `webTree` (a checkout; this one by default) against
 * http://127.0.0.1:`port` into `webRoot`, with the `webEnv` build settings and the further `viteArgs`
 * (`['--minify', 'false']` keeps the names a profile shows), then the program embedding it into
 * `shellBuild`. Returns the program's path.
 */
export function buildDesktopProgram({ port, webRoot, shellBuild, webTree = root, webEnv = {}, viteArgs = [] }) {
  const args = ['vite', 'build', '--logLevel', 'error', '--outDir', webRoot, '--emptyOutDir', ...viteArgs];
  run('npx', args, join(webTree, 'web'), {
    VITE_ONDARO_API_BASE_URL: `http://127.0.0.1:${port}`,
    ...webEnv,
  });
  buildShellTarget(shellBuild, webRoot, 'velmora-desk');
  return join(shellBuild, 'bin/velmora-desk');
}

/** The environment of a program started on the fresh profile folder `profile`: its own home and XDG folders. */
export function profileEnvironment(profile) {
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    HOME: join(profile, 'home'),
    XDG_DATA_HOME: join(profile, 'data'),
    XDG_RUNTIME_DIR: join(profile, 'runtime'),
    XDG_CONFIG_HOME: join(profile, 'config'),
    XDG_CACHE_HOME: join(profile, 'cache'),
  };
  if (process.env.DISPLAY) env.DISPLAY = process.env.DISPLAY;
  if (process.env.XAUTHORITY) env.XAUTHORITY = process.env.XAUTHORITY;
  return env;
}
