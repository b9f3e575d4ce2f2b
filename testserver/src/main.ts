import { startTestServer } from './server';

function option(name: string): string | undefined {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

const port = Number(option('port') ?? process.env.VELMORA_TESTSERVER_PORT ?? 8787);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`invalid port: ${option('port')}`);
  process.exit(2);
}

const server = await startTestServer({
  port,
  webRoot: option('web-root'),
  stateFile: option('state-file'),
  simulator: process.argv.includes('--simulator'),
}).catch((error: NodeJS.ErrnoException) => {
  // One line for the caller to show; a stack trace says nothing more here.
  const reason = error.code === 'EADDRINUSE' ? `port ${port} is already in use` : error.message;
  console.error(`testserver: cannot listen on 127.0.0.1:${port}: ${reason}`);
  process.exit(1);
});
console.log(`testserver listening on ${server.url}`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    // The close never rejects; the process ends once it is done.
    void server.close().then(() => process.exit(0));
  });
}
