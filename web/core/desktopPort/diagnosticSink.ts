// Core writes diagnostics through this sink; web/app points it at the desktop's diagnostics log.
// Until then (and in unit tests) a line goes nowhere.
export type DiagnosticSink = (event: string, detail?: Record<string, unknown>) => void;

let sink: DiagnosticSink = () => undefined;

export function installDiagnosticSink(next: DiagnosticSink): void {
  sink = next;
}

export function logCoreDiagnostic(event: string, detail?: Record<string, unknown>): void {
  sink(event, detail);
}
