/**
 * Services of a desktop session, private to one test: a D-Bus session bus, our fake notification
 * server on it, and a PulseAudio server with a null sink in the profile's runtime folder.
 */
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect } from 'vitest';
import { waitFor, type Profile } from './desktopApp';

const here = path.dirname(fileURLToPath(import.meta.url));
const started = new Set<ChildProcess>();

function firstLine(child: ChildProcess, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    let output = '';
    child.stdout?.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const end = output.indexOf('\n');
      if (end >= 0) resolve(output.slice(0, end).trim());
    });
    child.on('exit', (code) => reject(new Error(`${what} ended (${code}) before it was ready`)));
  });
}

function track(child: ChildProcess): ChildProcess {
  started.add(child);
  child.on('exit', () => started.delete(child));
  return child;
}

/** A session bus of its own; its address goes into the profile's environment. */
export async function startSessionBus(profile: Profile): Promise<string> {
  const child = track(
    spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
      env: profile.env,
      // As root it warns that it cannot raise its file limit.
      stdio: ['ignore', 'pipe', 'ignore'],
    }),
  );
  const address = await firstLine(child, 'dbus-daemon');
  profile.env.DBUS_SESSION_BUS_ADDRESS = address;
  return address;
}

export interface NotificationCall {
  method: 'Notify' | 'CloseNotification';
  id: number;
  appName?: string;
  replacesId?: number;
  summary?: string;
  body?: string;
  actions?: string[];
  timeout?: number;
  appIcon?: string;
  hints?: Record<string, unknown>;
}

export interface FakeNotifications {
  calls(): NotificationCall[];
  /** What a click on the notification's default action sends. */
  invokeAction(id: number, key: string): void;
}

/**
 * Our fake org.freedesktop.Notifications on the profile's session bus; with `markup: false` it
 * advertises no "body-markup".
 */
export async function startFakeNotifications(
  profile: Profile,
  options: { markup?: boolean } = {},
): Promise<FakeNotifications> {
  const log = path.join(profile.root, 'notifications.jsonl');
  const args = [path.join(here, 'fake_notifications.py'), log, ...(options.markup === false ? ['plain'] : [])];
  const child = track(
    spawn('/usr/bin/python3', args, {
      env: profile.env,
      stdio: ['ignore', 'pipe', 'inherit'],
    }),
  );
  expect(await firstLine(child, 'the fake notification server')).toBe('ready');
  return {
    calls: () =>
      fs.existsSync(log)
        ? fs
            .readFileSync(log, 'utf8')
            .split('\n')
            .filter((line) => line.length > 0)
            .map((line) => JSON.parse(line) as NotificationCall)
        : [],
    invokeAction: (id, key) => {
      execFileSync(
        'dbus-send',
        [
          '--session',
          '--type=method_call',
          '--print-reply',
          '--dest=org.freedesktop.Notifications',
          '/org/freedesktop/Notifications',
          'org.velmora.test.Control.InvokeAction',
          `uint32:${id}`,
          `string:${key}`,
        ],
        { env: profile.env, stdio: 'ignore' },
      );
    },
  };
}

/** PulseAudio with only a null sink, at the profile's XDG_RUNTIME_DIR/pulse/native. */
export async function startNullSink(profile: Profile): Promise<void> {
  track(
    spawn(
      'pulseaudio',
      [
        '-n',
        '--daemonize=no',
        '--exit-idle-time=-1',
        '--disallow-exit',
        '--load=module-native-protocol-unix',
        '--load=module-null-sink sink_name=null',
      ],
      { env: profile.env, stdio: 'ignore' },
    ),
  );
  await waitFor(() => {
    try {
      execFileSync('pactl', ['info'], { env: profile.env, stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  }, 'the PulseAudio server');
}

/** Ends every service a test started. */
export async function stopSessionServices(): Promise<void> {
  await Promise.all(
    [...started].map(
      (child) =>
        new Promise<void>((resolve) => {
          child.once('exit', () => resolve());
          child.kill('SIGTERM');
        }),
    ),
  );
}
