import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startTestServer } from './server';

let folder: string;
let stateFile: string;

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), 'testserver-state-'));
  stateFile = join(folder, 'data', 'state.json');
});
afterEach(() => {
  vi.restoreAllMocks();
  rmSync(folder, { recursive: true, force: true });
});

async function signInAndRename(url: string): Promise<string> {
  const login = await fetch(`${url}/api/ondaro/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ account: 'agent04', password: 'velmora-demo' }),
  });
  const { token } = ((await login.json()) as { data: { token: string } }).data;
  await fetch(`${url}/api/ondaro/settings/profile`, {
    method: 'PATCH',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ name: '赵敏敏' }),
  });
  return token;
}

const whoIs = async (url: string, token: string) =>
  (await fetch(`${url}/api/ondaro/auth/me`, { headers: { Authorization: `Bearer ${token}` } })).json() as Promise<{
    data?: { name: string };
  }>;

describe('the state file', () => {
  it('keeps sessions and changed data across a restart, and never holds a token or password', async () => {
    const first = await startTestServer({ stateFile });
    const token = await signInAndRename(first.url);
    await first.close();
    expect(readFileSync(stateFile, 'utf8')).not.toContain(token);
    expect(readFileSync(stateFile, 'utf8')).not.toContain('velmora-demo');
    expect(statSync(stateFile).mode & 0o077).toBe(0);

    const second = await startTestServer({ stateFile });
    expect((await whoIs(second.url, token)).data?.name).toBe('赵敏敏');
    await second.close();
  });

  it('saves a moment after a change, through a temporary file', async () => {
    const server = await startTestServer({ stateFile });
    await signInAndRename(server.url);
    await vi.waitFor(() => expect(readFileSync(stateFile, 'utf8')).toContain('赵敏敏'));
    expect(readdirSync(join(folder, 'data'))).toEqual(['state.json']);
    await server.close();
  });

  it.each([
    ['not JSON', 'garbage\n'],
    ['JSON of another kind', '{"agents":[]}'],
  ])('sets aside a file that is %s with one line, and starts from the demo data', async (_case, content) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    writeFileSync(join(folder, 'state.json'), content);
    const server = await startTestServer({ stateFile: join(folder, 'state.json') });
    expect(errors).toHaveBeenCalledTimes(1);
    const line = String(errors.mock.calls[0]?.[0]);
    expect(line).toMatch(/could not be read .* set aside as .*state\.json\.unreadable-\d+/);
    expect(line).not.toContain('\n');
    const setAside = readdirSync(folder).filter((name) => name.startsWith('state.json.unreadable-'));
    expect(setAside).toHaveLength(1);
    expect(readFileSync(join(folder, setAside[0]!), 'utf8')).toBe(content);
    const login = await fetch(`${server.url}/api/ondaro/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ account: 'owner01', password: 'velmora-demo' }),
    });
    expect(login.status).toBe(200);
    await server.close();
  });
});
