const decode = (text: string) => {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
};

/** An address as the panel shows it: host and path with the hash route, never the query. */
export function displayAddress(value: string | undefined): string {
  const text = (value ?? '').trim();
  if (!text) return '-';
  let url: URL | undefined;
  try {
    url = new URL(text);
  } catch {
    url = undefined;
  }
  if (!url) {
    const head = decode(text.split(/[?#]/)[0] ?? '');
    return head || decode(text);
  }
  if (url.protocol === 'file:') {
    const path = decode(url.pathname);
    return path ? `本地页面 ${path}` : '本地页面';
  }
  const route = decode(url.hash).split(/[?&]/)[0] ?? '';
  const hashRoute = route === '#' ? '' : route;
  const path = url.pathname === '/' && !hashRoute ? '' : decode(url.pathname);
  const shown = `${url.hostname}${url.port ? `:${url.port}` : ''}${path}${hashRoute}`;
  return shown || text;
}

export const isSameAddress = (a: string | undefined, b: string | undefined) =>
  displayAddress(a).trim().toLowerCase() === displayAddress(b).trim().toLowerCase();
