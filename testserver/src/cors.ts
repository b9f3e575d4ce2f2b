import type { IncomingMessage, ServerResponse } from 'node:http';

/** Origins of the web client: the desktop shell's fixed origin and the Vite dev server. */
const CLIENT_ORIGINS = ['nimbrel://localhost', 'http://127.0.0.1:5173', 'http://localhost:5173'];

export function allowedOrigins(ownOrigin: string): Set<string> {
  const extra = (process.env.VELMORA_TESTSERVER_ORIGINS ?? '').split(',').map((origin) => origin.trim());
  return new Set([...CLIENT_ORIGINS, ownOrigin, ...extra.filter(Boolean)]);
}

/** Adds the CORS headers for an admitted origin; answers true when the request was a preflight. */
export function applyCors(req: IncomingMessage, res: ServerResponse, origins: Set<string>): boolean {
  const origin = req.headers.origin;
  if (origin && origins.has(origin)) {
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Vary', 'Origin');
    res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type, X-Upload-Signature');
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
    res.setHeader('Access-Control-Max-Age', '600');
  }
  if (req.method !== 'OPTIONS') return false;
  res.writeHead(204).end();
  return true;
}
