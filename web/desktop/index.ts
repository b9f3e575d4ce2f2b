export { AppErrorBoundary } from './AppErrorBoundary';
export type { AppErrorBoundaryProps, ErrorBoundaryMode } from './AppErrorBoundary';
export { installDiagnostics, logFrontendDiagnostic } from './diagnostics';
export { getDesktopBridge, isDesktopShell } from './getDesktopBridge';
export { installDesktopLinkOpener } from './linkOpener';
export { detectDesktopPlatform, drawsOwnTitleBar } from './platform';
export { saveSpreadsheet } from './saveSpreadsheet';
