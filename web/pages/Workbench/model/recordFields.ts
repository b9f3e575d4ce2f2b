// The record readers live in core, where the service pages read records too.
export * from '../../../core/records/recordFields';
