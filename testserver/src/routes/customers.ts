import type { Dodavavi } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { authed, found, optionalText, queryOf, whole, type Caller, type Fields } from './access';
import { conversationView, visitorView, withoutEmpty } from './views';

function timeBound(query: Fields, name: string): number | undefined {
  const text = optionalText(query, name);
  if (!text) return undefined;
  const ms = Date.parse(text);
  if (!Number.isFinite(ms)) throw badRequest(`${name}不是有效的时间`, 'INVALID_FIELD');
  return ms;
}

function customerView(caller: Caller, customer: Dodavavi): Fields {
  const visitor = caller.state.data.visitors.find((candidate) => candidate.id === customer.visitorId);
  return withoutEmpty({
    ...customer,
    dodavaviId: customer.id,
    avatarUrl: '',
    metadata: {
      contact: withoutEmpty({
        name: customer.name,
        phone: customer.phone,
        email: customer.email,
        wechat: customer.wechat,
      }),
      visit:
        visitor &&
        withoutEmpty({
          currentPage: visitor.currentPage,
          pageTitle: visitor.pageTitle,
          referrer: visitor.referrer,
          searchEngine: visitor.searchEngine,
          entryKeyword: visitor.entryKeyword,
        }),
    },
  });
}

/** The customers page asks exactly {items, total, limit, offset} of one server page. */
function customerPage(caller: Caller, query: Fields): Reply {
  const limit = whole(query.limit, 20, 1, 100);
  const offset = whole(query.offset, 0, 0, 100000);
  const q = optionalText(query, 'q').trim();
  const startAt = timeBound(query, 'startAt');
  const endAt = timeBound(query, 'endAt');
  if (startAt !== undefined && endAt !== undefined && startAt > endAt)
    return badRequest('开始时间不能晚于结束时间', 'INVALID_RANGE');
  const chosen = caller.state.data.customers
    .filter((customer) => customer.merchantId === caller.agent.merchantId)
    .filter(
      (customer) =>
        !q ||
        [customer.name, customer.phone, customer.email, customer.company, customer.wechat].some((field) =>
          field.includes(q),
        ),
    )
    .filter((customer) => {
      const contact = Date.parse(customer.lastContactAt);
      return (startAt === undefined || contact >= startAt) && (endAt === undefined || contact <= endAt);
    })
    .sort((a, b) => (a.lastContactAt < b.lastContactAt ? 1 : -1));
  const items = chosen.slice(offset, offset + limit).map((customer) => {
    const visitor = caller.state.data.visitors.find((candidate) => candidate.id === customer.visitorId);
    const latest = caller.state.data.conversations
      .filter((conversation) => conversation.dodavaviId === customer.id)
      .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1))[0];
    return {
      ...customerView(caller, customer),
      ...(visitor ? { visitor: visitorView(caller.state, visitor) } : {}),
      ...(latest ? { latestConversation: conversationView(caller.state, latest) } : {}),
    };
  });
  return ok({ items, total: chosen.length, limit, offset });
}

function customer(caller: Caller, id: string): Reply {
  const record = found(
    caller.state.data.customers.find(
      (candidate) => candidate.id === id && candidate.merchantId === caller.agent.merchantId,
    ),
    '客户',
  );
  return ok(customerView(caller, record));
}

export function customerRoutes(router: Router): Router {
  return router
    .add(
      'GET',
      '/api/ondaro/customers',
      authed((context, caller) => customerPage(caller, queryOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/resources/customers/:id',
      authed((context, caller) => customer(caller, context.params.id ?? '')),
    );
}
