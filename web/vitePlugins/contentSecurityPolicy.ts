import type { Plugin } from 'vite';

/** The file beside the pages that the desktop shell embeds and serves the pages with. */
export const POLICY_FILE = 'content-security-policy.txt';

/** The API base as the client reads it (core/api/apiBase.ts): the first setting that is not blank. */
export function configuredApiBase(env: Record<string, string | undefined>): string {
  const candidates = [env.VITE_ONDARO_API_BASE_URL, env.VITE_API_BASE_URL, env.VITE_ONDARO_PRODUCTION_API_BASE_URL];
  return candidates.find((value) => value !== undefined && value.trim() !== '')?.trim() ?? '';
}

/** The API's origin and its realtime socket's; none when the pages talk to their own origin. */
function apiOrigins(apiBase: string): { http: string; socket: string } | null {
  if (!apiBase) return null;
  let url: URL;
  try {
    url = new URL(apiBase);
  } catch {
    throw new Error(`the API base URL "${apiBase}" is not an absolute address`);
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new Error(`the API base URL "${apiBase}" is not http or https`);
  }
  return { http: url.origin, socket: `${url.protocol === 'https:' ? 'wss' : 'ws'}://${url.host}` };
}

/**
 * The origin of the vendor's consult page (the support inbox embeds it); none when it is not set
 * up or not an http or https address.
 */
export function configuredConsultOrigin(env: Record<string, string | undefined>): string {
  try {
    const url = new URL((env.VITE_ONDARO_VENDOR_CONSULT_URL ?? '').trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin : '';
  } catch {
    return '';
  }
}

/**
 * The pages' policy: scripts and workers only from the application itself (no inline script, no
 * eval, no worker made from a blob: or data: address; the spreadsheet import parses in one of its
 * own), no plug-ins, base element or form targets, frames only of the vendor's consult page (when
 * one is set up); images and media from the pages, data:/blob: (channel marks, previews of picked
 * files) and any web address: chat images, voice and video come from the API host but also from
 * the channels' own hosts, which no build can list. Connections go to the API and its socket, and
 * to https and this page's blobs for the chat image copy and save, which reads a picture's bytes
 * by a cors fetch from whichever host serves it (the host's own cors answer still decides). antd
 * writes its styles at run time into style elements and style attributes, so styles need
 * 'unsafe-inline'.
 */
export function contentSecurityPolicy(apiBase: string, consultOrigin = ''): string {
  const api = apiOrigins(apiBase);
  const directives: Array<[string, string[]]> = [
    ['default-src', ["'none'"]],
    ['script-src', ["'self'"]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
    ['img-src', ["'self'", 'data:', 'blob:', 'http:', 'https:']],
    ['media-src', ["'self'", 'data:', 'blob:', 'http:', 'https:']],
    ['font-src', ["'self'", 'data:']],
    ['connect-src', ["'self'", ...(api ? [api.http, api.socket] : []), 'https:', 'blob:']],
    ['object-src', ["'none'"]],
    ['frame-src', consultOrigin ? [consultOrigin] : ["'none'"]],
    ['worker-src', ["'self'"]],
    ['base-uri', ["'none'"]],
    ['form-action', ["'none'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}

/** Where each page's head takes the policy; a page without it fails the build. */
const PLACEHOLDER = /<meta http-equiv="Content-Security-Policy" content="%VELMORA_CONTENT_SECURITY_POLICY%" \/>/;

/**
 * Writes the policy of the build's API base into every built page and into POLICY_FILE, so the
 * pages in a browser and the desktop shell's copy agree. The development server's pages go
 * without one: its module reloading needs a socket and code of its own.
 */
export function contentSecurityPolicyPlugin(): Plugin {
  let policy = '';
  return {
    name: 'velmora-content-security-policy',
    configResolved(config) {
      policy = contentSecurityPolicy(configuredApiBase(config.env), configuredConsultOrigin(config.env));
    },
    transformIndexHtml: {
      order: 'pre',
      handler(html, context) {
        if (!PLACEHOLDER.test(html)) throw new Error(`${context.filename} has no content security policy element`);
        const element = context.server ? '' : `<meta http-equiv="Content-Security-Policy" content="${policy}" />`;
        return html.replace(PLACEHOLDER, element);
      },
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: POLICY_FILE, source: policy });
    },
  };
}
