/**
 * The test server of a working day: on the port the program's web client was built for, serving
 * the built client to the browser agent, keeping its data in a state file so that it can be
 * restarted in the middle of the day.
 */
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { callControl, launchTestServer, type RunningTestServer } from '../../support/testServer';

export interface ServerMessage {
  id: string;
  conversationId: string;
  senderType: string;
  messageType: string;
  content?: string;
  clientMessageId?: string;
}

export interface ServerConversation {
  id: string;
  visitorId: string;
  visitorName?: string;
  status: string;
  assignedAgentId?: string;
  closedAt?: string;
}

export class DayServer {
  private running: RunningTestServer | undefined;
  private readonly folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-day-server-'));
  private readonly tokens = new Map<string, string>();
  restarts = 0;

  constructor(
    private readonly port: string,
    private readonly webRoot: string | undefined,
  ) {}

  get url(): string {
    if (!this.running) throw new Error('the test server is not running');
    return this.running.url;
  }

  async start(): Promise<void> {
    const args = ['--port', this.port, '--state-file', path.join(this.folder, 'state.json')];
    if (this.webRoot) args.push('--web-root', this.webRoot);
    this.running = await launchTestServer(args);
  }

  /** An orderly stop (the state file written) and a start from that file on the same port. */
  async restart(): Promise<void> {
    await this.running?.stop();
    await this.start();
    this.restarts += 1;
  }

  async stop(): Promise<void> {
    await this.running?.stop();
    this.running = undefined;
    fs.rmSync(this.folder, { recursive: true, force: true });
  }

  control<T = unknown>(route: string, body?: unknown, method?: string): Promise<T> {
    return callControl<T>(this.url, route, body, method);
  }

  /** A REST call as the agent, from a session of its own (sessions live in the state file). */
  async api<T = unknown>(agentId: string, method: string, route: string, body?: unknown): Promise<T | undefined> {
    let token = this.tokens.get(agentId);
    if (!token) {
      token = (await this.control<{ token: string }>('sessions', { agentId })).token;
      this.tokens.set(agentId, token);
    }
    const answer = await fetch(`${this.url}/api/ondaro${route}`, {
      method,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    const envelope = (await answer.json()) as { ok: boolean; data: T };
    return envelope.ok ? envelope.data : undefined;
  }

  /** Every message the server stored in the conversation, oldest first (the owner sees all). */
  async messages(conversationId: string): Promise<ServerMessage[]> {
    const query = new URLSearchParams({ conversationId, limit: '200', order: 'ASC' });
    return (await this.api<ServerMessage[]>(OWNER, 'GET', `/messages?${query}`)) ?? [];
  }

  async conversation(id: string): Promise<ServerConversation | undefined> {
    return this.api<ServerConversation>(OWNER, 'GET', `/conversations/${id}`);
  }
}

export const OWNER = 'a-1001';
