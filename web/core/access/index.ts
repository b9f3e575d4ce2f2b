// Who may do what: the permission test and the owner-feature rule.
export { isOwnerFeatureEnabled } from './ownerFeatures';
export { hasPermission } from './permissions';
