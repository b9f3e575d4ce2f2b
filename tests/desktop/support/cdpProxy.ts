/**
 * A small CDP proxy between Playwright and Qt WebEngine's remote-debugging port. Qt WebEngine
 * has no browser contexts, so "Browser.setDownloadBehavior" (which Playwright sends while it
 * connects) is answered here with {} instead of being forwarded; everything else passes through.
 */
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocket, WebSocketServer, type RawData } from 'ws';

const ANSWERED_HERE = new Set(['Browser.setDownloadBehavior']);

export interface CdpProxy {
  endpoint: string;
  close(): Promise<void>;
}

export async function startCdpProxy(upstreamPort: number): Promise<CdpProxy> {
  const upstream = `127.0.0.1:${upstreamPort}`;
  const sockets = new Set<WebSocket>();
  let ownHost = '';

  const server = http.createServer((request, response) => {
    http
      .get({ host: '127.0.0.1', port: upstreamPort, path: request.url }, (answer) => {
        const chunks: Buffer[] = [];
        answer.on('data', (chunk: Buffer) => chunks.push(chunk));
        answer.on('end', () => {
          const body = Buffer.concat(chunks).toString('utf8').split(upstream).join(ownHost);
          response.writeHead(answer.statusCode ?? 502, { 'Content-Type': 'application/json' });
          response.end(body);
        });
      })
      .on('error', () => {
        response.writeHead(502);
        response.end();
      });
  });

  const wss = new WebSocketServer({ server });
  wss.on('connection', (client, request) => {
    const target = new WebSocket(`ws://${upstream}${request.url ?? '/'}`, { perMessageDeflate: false });
    sockets.add(client);
    sockets.add(target);
    const backlog: RawData[] = [];
    target.on('open', () => {
      for (const data of backlog.splice(0)) target.send(data.toString());
    });
    client.on('message', (data) => {
      const text = data.toString();
      try {
        const message = JSON.parse(text) as { id?: number; method?: string; sessionId?: string };
        if (message.method && ANSWERED_HERE.has(message.method)) {
          const answer: Record<string, unknown> = { id: message.id, result: {} };
          if (message.sessionId) answer.sessionId = message.sessionId;
          client.send(JSON.stringify(answer));
          return;
        }
      } catch {
        // not JSON: pass it on unchanged
      }
      if (target.readyState === WebSocket.OPEN) target.send(text);
      else backlog.push(data);
    });
    target.on('message', (data) => {
      if (client.readyState === WebSocket.OPEN) client.send(data.toString());
    });
    const closeBoth = () => {
      client.close();
      target.close();
    };
    client.on('close', closeBoth);
    target.on('close', closeBoth);
    client.on('error', closeBoth);
    target.on('error', closeBoth);
  });

  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  ownHost = `127.0.0.1:${port}`;
  return {
    endpoint: `http://${ownHost}`,
    close: async () => {
      for (const socket of sockets) socket.terminate();
      wss.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
