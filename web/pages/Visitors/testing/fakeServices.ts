import type { VisitorServices } from '../model/visitorServices';

/** Plain stand-ins for the workbench's visitor rules: the name as given, no presentation. */
export const fakeServices: VisitorServices = {
  resolveVisitorDisplayName: (record) => {
    const name = (record as { name?: unknown }).name;
    return typeof name === 'string' && name ? name : '访客';
  },
  deriveVisitorPresentation: () => undefined,
  mergeVisitorPresentation: (current, incoming) => incoming ?? current,
  visitorDisplayChannel: (row) => row.channel,
  describeTrailEvent: (event) => ({ label: String(event.eventName ?? '访客行为') }),
  trailEventDetail: (event) => (typeof event.pageUrl === 'string' ? event.pageUrl : undefined),
};
