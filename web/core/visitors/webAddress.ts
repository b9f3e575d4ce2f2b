/** What the presentation rules read of a visitor's web address. */
export interface WebAddress {
  /** Lower case, as the URL parser writes it. */
  host: string;
  /** The query's name and value pairs, decoded. */
  parameters: readonly (readonly [name: string, value: string])[];
}

/**
 * A plain absolute address: http or https, a host of letter-digit-hyphen labels whose last
 * label begins with a letter (so no IP address, no punycode to check), no user or port, and a
 * query without "%" and "+". The URL parser accepts every such text and form decoding leaves its
 * query pairs as written, so they are read here: the parser costs tens of microseconds a call in
 * the engine.
 */
const PLAIN_ADDRESS =
  /^https?:\/\/((?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)*[a-z](?:[a-z0-9-]*[a-z0-9])?)(?:\/[^?#]*)?(?:\?([^#%+]*))?(?:#.*)?$/i;
const PRINTABLE_ASCII = /^[!-~]+$/;

function plainAddress(text: string): WebAddress | undefined {
  if (text.length > 2000 || !PRINTABLE_ASCII.test(text) || text.includes('\\')) return undefined;
  const match = PLAIN_ADDRESS.exec(text);
  const host = match?.[1]?.toLowerCase();
  if (!match || !host || host.length > 253 || host.includes('xn--')) return undefined;
  const parameters: [string, string][] = [];
  for (const pair of (match[2] ?? '').split('&')) {
    if (!pair) continue;
    const at = pair.indexOf('=');
    parameters.push(at < 0 ? [pair, ''] : [pair.slice(0, at), pair.slice(at + 1)]);
  }
  return { host, parameters };
}

/** An http or https address without user or password, or none. */
export function readWebAddress(text: string): WebAddress | undefined {
  return plainAddress(text) ?? addressByUrlParser(text);
}

/** The same reading through the engine's URL parser: what the plain reading must agree with. */
export function addressByUrlParser(text: string): WebAddress | undefined {
  try {
    const url = new URL(text);
    if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.username || url.password) return undefined;
    return { host: url.hostname, parameters: [...url.searchParams] };
  } catch {
    return undefined;
  }
}
