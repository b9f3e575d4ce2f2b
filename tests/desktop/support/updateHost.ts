/**
 * A local update host for the desktop suite: the release manifest at
 * "/uploads/install/latest.json" and its package, on loopback at a free port. The package is the
 * next release's executable, signed at test time with a key pair made by `minisign`; a release
 * may carry a signature that does not fit its package, or a package sent slowly in pieces or cut
 * off halfway.
 */
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const MANIFEST_PATH = '/uploads/install/latest.json';
const PACKAGE_PATH = '/packages/velmora-desk';

export type Delivery = 'whole' | 'slow' | 'truncated';

export interface Release {
  version: string;
  package: Buffer;
  /** The .minisig text. */
  signature: string;
  delivery: Delivery;
}

/** A minisign key pair in a folder of its own; `publicKeySetting` is the key file in base64. */
export class SigningKey {
  readonly folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-update-key-'));
  readonly publicKeySetting: string;

  constructor() {
    execFileSync('minisign', ['-G', '-W', '-p', this.file('key.pub'), '-s', this.file('key.sec')], { stdio: 'ignore' });
    this.publicKeySetting = fs.readFileSync(this.file('key.pub')).toString('base64');
  }

  /** Signs the bytes with "version:VERSION" in the trusted comment. */
  sign(bytes: Buffer, version: string): string {
    const input = this.file(`package-${version}-${bytes.length}`);
    fs.writeFileSync(input, bytes);
    execFileSync(
      'minisign',
      [
        '-S',
        '-s',
        this.file('key.sec'),
        '-m',
        input,
        '-x',
        `${input}.minisig`,
        '-t',
        `version:${version} file:velmora-desk`,
      ],
      {
        stdio: 'ignore',
      },
    );
    return fs.readFileSync(`${input}.minisig`, 'utf8');
  }

  remove(): void {
    fs.rmSync(this.folder, { recursive: true, force: true });
  }

  private file(name: string): string {
    return path.join(this.folder, name);
  }
}

export class UpdateHost {
  release: Release | undefined;
  readonly requests: string[] = [];

  private constructor(
    private readonly server: http.Server,
    readonly port: number,
  ) {}

  static async start(): Promise<UpdateHost> {
    const server = http.createServer();
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const host = new UpdateHost(server, (server.address() as AddressInfo).port);
    server.on('request', (request, response) => host.answer(request, response));
    return host;
  }

  get manifestUrl(): string {
    return `http://127.0.0.1:${this.port}${MANIFEST_PATH}`;
  }

  close(): Promise<void> {
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(() => resolve()));
  }

  private answer(request: http.IncomingMessage, response: http.ServerResponse): void {
    this.requests.push(request.url ?? '');
    const release = this.release;
    if (request.url === MANIFEST_PATH && release) {
      response.setHeader('content-type', 'application/json');
      response.end(
        JSON.stringify({
          version: release.version,
          notes: '',
          pub_date: new Date(0).toISOString(),
          platforms: {
            'linux-x86_64': {
              url: `http://127.0.0.1:${this.port}${PACKAGE_PATH}`,
              signature: Buffer.from(release.signature).toString('base64'),
            },
          },
        }),
      );
    } else if (request.url === PACKAGE_PATH && release) {
      this.sendPackage(release, response);
    } else {
      response.statusCode = 404;
      response.end();
    }
  }

  private sendPackage({ package: bytes, delivery }: Release, response: http.ServerResponse): void {
    response.setHeader('content-type', 'application/octet-stream');
    response.setHeader('content-length', bytes.length);
    if (delivery === 'whole') {
      response.end(bytes);
    } else if (delivery === 'truncated') {
      response.write(bytes.subarray(0, bytes.length >> 1), () => response.destroy());
    } else {
      const pieces = 8;
      const size = Math.ceil(bytes.length / pieces);
      const send = (index: number) => {
        if (index === pieces) {
          response.end();
          return;
        }
        response.write(bytes.subarray(index * size, (index + 1) * size), () => setTimeout(() => send(index + 1), 50));
      };
      send(0);
    }
  }
}
