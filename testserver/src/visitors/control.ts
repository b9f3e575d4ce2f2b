import { badRequest, ok } from '../envelope';
import type { Router } from '../router';
import { optionalText, requireText, whole, type Fields } from '../routes/access';
import { conversationView, messageView, visitorView } from '../routes/views';
import { visitorBrowses, visitorDeparts, visitorViewsPage } from './browsing';
import type { VisitorSimulator, SimulatorSettings } from './simulator';
import {
  assignQueued,
  reportDelivery,
  visitorArrives,
  visitorLeaves,
  visitorRates,
  visitorTypes,
  visitorWrites,
  type VisitorMessageInput,
} from './visitorActions';

const MAX_STEPS = 1000;

function messageInput(body: Fields): VisitorMessageInput {
  const attachments = body.attachments ?? [];
  if (!Array.isArray(attachments)) throw badRequest('attachments 必须是列表', 'INVALID_FIELD');
  return {
    messageType: (optionalText(body, 'messageType') || 'text') as VisitorMessageInput['messageType'],
    content: optionalText(body, 'content'),
    contentHtml: optionalText(body, 'contentHtml'),
    attachments: attachments as VisitorMessageInput['attachments'],
  };
}

function simulatorChanges(body: Fields): Partial<SimulatorSettings> {
  const changes: Partial<SimulatorSettings> = {};
  if (body.enabled !== undefined) {
    if (typeof body.enabled !== 'boolean') throw badRequest('enabled 必须是布尔值', 'INVALID_FIELD');
    changes.enabled = body.enabled;
  }
  if (body.intervalMs !== undefined) changes.intervalMs = whole(body.intervalMs, 0, 50, 600000);
  if (body.seed !== undefined) changes.seed = whole(body.seed, 0, 0, 2 ** 32 - 1);
  if (body.maxOpen !== undefined) changes.maxOpen = whole(body.maxOpen, 0, 0, 50);
  if (body.maxArrivals !== undefined) changes.maxArrivals = whole(body.maxArrivals, 0, 0, 10000);
  if (body.messagesPerVisitor !== undefined) changes.messagesPerVisitor = whole(body.messagesPerVisitor, 0, 1, 1000);
  return changes;
}

/**
 * Test control of the visitor side: what a site's visitor does (browse, view pages, depart)
 * and what a widget's visitor does (arrive, type, write, rate, leave), the platform's queue routing and channel delivery reports, and the simulator that
 * does all of it by itself.
 */
export function visitorControlRoutes(router: Router, simulator: VisitorSimulator): Router {
  const C = '/__control/conversations/:id';
  const status = () => ({ settings: simulator.settings, stats: simulator.stats });
  return router
    .add('POST', '/__control/visitors/arrive', (context) => {
      const body = context.json<Fields>();
      const conversation = visitorArrives(context.state, {
        visitorId: optionalText(body, 'visitorId') || undefined,
        name: optionalText(body, 'name') || undefined,
        channel: optionalText(body, 'channel') || undefined,
      });
      return ok(conversationView(context.state, conversation));
    })
    .add('POST', '/__control/visitors/browse', (context) => {
      const body = context.json<Fields>();
      const visitor = visitorBrowses(context.state, {
        visitorId: optionalText(body, 'visitorId') || undefined,
        name: optionalText(body, 'name') || undefined,
        channel: optionalText(body, 'channel') || undefined,
        city: optionalText(body, 'city') || undefined,
        page: optionalText(body, 'page') || undefined,
      });
      return ok(visitorView(context.state, visitor));
    })
    .add('POST', '/__control/visitors/:id/page-view', (context) => {
      const page = requireText(context.json<Fields>(), 'page', '页面');
      return ok(visitorView(context.state, visitorViewsPage(context.state, context.params.id ?? '', page)));
    })
    .add('POST', '/__control/visitors/:id/depart', (context) =>
      ok(visitorView(context.state, visitorDeparts(context.state, context.params.id ?? ''))),
    )
    .add('POST', `${C}/visitor-message`, (context) => {
      const message = visitorWrites(context.state, context.params.id ?? '', messageInput(context.json<Fields>()));
      return ok(messageView(context.state, message));
    })
    .add('POST', `${C}/visitor-typing`, (context) => {
      visitorTypes(context.state, context.params.id ?? '', optionalText(context.json<Fields>(), 'content'));
      return ok();
    })
    .add('POST', `${C}/visitor-leave`, (context) =>
      ok(conversationView(context.state, visitorLeaves(context.state, context.params.id ?? ''))),
    )
    .add('POST', `${C}/visitor-rating`, (context) => {
      const body = context.json<Fields>();
      const score = whole(body.score, 0, 1, 5);
      return ok(visitorRates(context.state, context.params.id ?? '', score, optionalText(body, 'comment')));
    })
    .add('POST', `${C}/assign`, (context) => {
      const agentId = requireText(context.json<Fields>(), 'agentId', '客服');
      return ok(conversationView(context.state, assignQueued(context.state, context.params.id ?? '', agentId)));
    })
    .add('POST', '/__control/messages/:id/delivery', (context) => {
      const message = reportDelivery(
        context.state,
        context.params.id ?? '',
        requireText(context.json<Fields>(), 'state'),
      );
      return ok(messageView(context.state, message));
    })
    .add('GET', '/__control/simulator', () => ok(status()))
    .add('POST', '/__control/simulator', (context) => {
      simulator.configure(simulatorChanges(context.json<Fields>()));
      return ok(status());
    })
    .add('POST', '/__control/simulator/step', (context) => {
      const body = context.json<Fields>();
      const count = whole(body.count, 1, 1, MAX_STEPS);
      // "visits": the visitors who only browse the site; otherwise the chats.
      const visits = optionalText(body, 'lane') === 'visits';
      const actions = Array.from({ length: count }, () => (visits ? simulator.visitStep() : simulator.step()));
      return ok({ actions, ...status() });
    });
}
