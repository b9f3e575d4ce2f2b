// The desktop shell as core sees it: the bridge's types, the platform marker and the facade for a
// page outside the shell. The real bridge lives in web/desktop and is wired in by web/app.
export type * from './bridgeTypes';
export { browserBridge } from './browserBridge';
export { DESKTOP_PLATFORM_ATTRIBUTE } from './platform';
export type { BridgePlatform, DesktopPlatform } from './platform';
export { installDiagnosticSink, logCoreDiagnostic } from './diagnosticSink';
export type { DiagnosticSink } from './diagnosticSink';
