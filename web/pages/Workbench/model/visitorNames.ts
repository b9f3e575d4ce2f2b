// Visitor names are shared with the service pages, so they live in core.
export * from '../../../core/identity/visitorNames';
