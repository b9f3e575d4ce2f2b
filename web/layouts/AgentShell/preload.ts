/** The layout's code, loaded on first use. */
export const loadAgentShell = () => import('.');

/** A sign-in is under way: the layout's code loads while the server answers. */
export function preloadAgentShell(): void {
  void loadAgentShell().catch(() => undefined);
}
