// The field tables live in core, beside the record readers.
export * from '../../../core/records/fieldTables';
