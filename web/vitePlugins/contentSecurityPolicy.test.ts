// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  configuredApiBase,
  configuredConsultOrigin,
  contentSecurityPolicy,
  pagePolicyFile,
  trayMenuContentSecurityPolicy,
} from './contentSecurityPolicy';

const directive = (policy: string, name: string) =>
  policy
    .split('; ')
    .find((entry) => entry.startsWith(`${name} `))
    ?.slice(name.length + 1);

describe('contentSecurityPolicy', () => {
  it.each([
    ['https://api.example.com/gateway/', 'https://api.example.com', 'wss://api.example.com'],
    ['http://127.0.0.1:8787', 'http://127.0.0.1:8787', 'ws://127.0.0.1:8787'],
    ['HTTPS://API.Example.com:8443', 'https://api.example.com:8443', 'wss://api.example.com:8443'],
  ])('lets the pages reach the API at %s and its socket', (base, api, socket) => {
    const policy = contentSecurityPolicy(base);
    expect(directive(policy, 'connect-src')).toBe(`'self' ${api} ${socket} https: blob:`);
    expect(directive(policy, 'img-src')).toBe("'self' data: blob: http: https:");
    expect(directive(policy, 'media-src')).toBe("'self' data: blob: http: https:");
  });

  it('keeps a build without an API base to its own origin', () => {
    const policy = contentSecurityPolicy('');
    expect(directive(policy, 'connect-src')).toBe("'self' https: blob:");
  });

  it.each(['/api', 'ftp://files.example.com', 'javascript:alert(1)'])('refuses the API base %s', (base) => {
    expect(() => contentSecurityPolicy(base)).toThrow(/API base URL/);
  });

  it('allows scripts and workers from the application only and nothing embedded', () => {
    const policy = contentSecurityPolicy('https://api.example.com');
    expect(directive(policy, 'default-src')).toBe("'none'");
    expect(directive(policy, 'script-src')).toBe("'self'");
    expect(directive(policy, 'worker-src')).toBe("'self'");
    for (const name of ['object-src', 'frame-src', 'base-uri', 'form-action']) {
      expect(directive(policy, name), name).toBe("'none'");
    }
  });

  it('frames the consult page of its origin only', () => {
    const policy = contentSecurityPolicy('https://api.example.com', 'https://support.example.com');
    expect(directive(policy, 'frame-src')).toBe('https://support.example.com');
    for (const name of ['object-src', 'worker-src', 'script-src']) {
      expect(directive(policy, name), name).not.toContain('support.example.com');
    }
  });
});

describe('configuredConsultOrigin', () => {
  it.each([
    [{ VITE_ONDARO_VENDOR_CONSULT_URL: ' https://Support.example.com/help/ ' }, 'https://support.example.com'],
    [{ VITE_ONDARO_VENDOR_CONSULT_URL: 'http://127.0.0.1:9000' }, 'http://127.0.0.1:9000'],
    [{ VITE_ONDARO_VENDOR_CONSULT_URL: 'javascript:alert(1)' }, ''],
    [{ VITE_ONDARO_VENDOR_CONSULT_URL: '/consult' }, ''],
    [{}, ''],
  ])('reads %j as the frame source', (env, origin) => {
    expect(configuredConsultOrigin(env)).toBe(origin);
  });
});

describe('trayMenuContentSecurityPolicy', () => {
  it('allows the popup its own files and nothing else: no API, no images, nothing inline', () => {
    expect(trayMenuContentSecurityPolicy()).toBe(
      "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'none'; base-uri 'none'; " +
        "form-action 'none'; frame-src 'none'",
    );
    expect(pagePolicyFile('tray-menu.html')).toBe('tray-menu.content-security-policy.txt');
  });
});

describe('configuredApiBase', () => {
  it.each([
    [{ VITE_ONDARO_API_BASE_URL: ' https://a.example ', VITE_API_BASE_URL: 'https://b.example' }, 'https://a.example'],
    [{ VITE_ONDARO_API_BASE_URL: ' ', VITE_API_BASE_URL: 'https://b.example' }, 'https://b.example'],
    [{ VITE_ONDARO_PRODUCTION_API_BASE_URL: 'https://c.example' }, 'https://c.example'],
    [{}, ''],
  ])('reads %j as the client does', (env, base) => {
    expect(configuredApiBase(env)).toBe(base);
  });
});
