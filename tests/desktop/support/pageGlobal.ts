// The shell's page global as the suite reads it in the main page: the web client's own
// declaration of `window.__NIMBREL_INTERNALS__`.
export type { NimbrelInternals as PageGlobal } from '../../../web/desktop/nimbrel';
