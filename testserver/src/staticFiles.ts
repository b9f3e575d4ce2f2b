import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import type { Reply } from './envelope';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webp': 'image/webp',
  '.wav': 'audio/wav',
  '.mp3': 'audio/mpeg',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
};

/** Serves the built web client; paths never leave its folder. */
export async function serveStatic(root: string, pathname: string): Promise<Reply | null> {
  try {
    const relative = normalize(decodeURIComponent(pathname === '/' ? '/index.html' : pathname)).replace(/^[/\\]+/, '');
    const file = join(root, relative);
    if (!file.startsWith(root.endsWith(sep) ? root : root + sep)) return null;
    const bytes = await readFile(file);
    return {
      status: 200,
      body: bytes,
      headers: { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' },
    };
  } catch {
    return null;
  }
}
