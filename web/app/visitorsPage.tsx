import Visitors, { type VisitorServices } from '../pages/Visitors';
import { trailEventDetail, trailEventView } from '../pages/Workbench/profile/trailEvents';
import { resolveVisitorDisplayName } from '../core/identity/visitorNames';
import {
  deriveVisitorPresentation,
  effectiveVisitorChannel,
  mergeVisitorPresentation,
} from '../pages/Workbench/model/visitorPresentation';

/** The workbench's visitor rules, so that the visitors page names and places a visitor alike. */
const workbenchVisitorRules: VisitorServices = {
  resolveVisitorDisplayName: (record) => resolveVisitorDisplayName(record),
  deriveVisitorPresentation: (record) => deriveVisitorPresentation(record),
  mergeVisitorPresentation,
  visitorDisplayChannel: effectiveVisitorChannel,
  describeTrailEvent: trailEventView,
  trailEventDetail,
};

export default function VisitorsPage() {
  return <Visitors services={workbenchVisitorRules} />;
}
