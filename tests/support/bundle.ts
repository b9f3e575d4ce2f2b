import { build } from 'esbuild';

/**
 * Bundles a web module into a script that sets `window[globalName]` to its exports; `define`
 * adds build-time values (the API base URL under "import.meta.env", say).
 */
export async function bundleForPage(
  entry: string,
  globalName: string,
  define: Record<string, string> = {},
): Promise<string> {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: 'iife',
    globalName,
    target: 'chrome102',
    define: { 'import.meta.env': '{}', ...define },
    logLevel: 'silent',
  });
  return result.outputFiles[0]!.text;
}
