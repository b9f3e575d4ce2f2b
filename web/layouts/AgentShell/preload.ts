import { loadAntdStatics } from '../../core/widgets/antdStatics';

/**
 * The layout's code, loaded on first use. The signed-in pages call antd's statics straight from
 * antd, so the statics' theme is put in place (by their loader) before the layout renders.
 */
export const loadAgentShell = () => Promise.all([import('.'), loadAntdStatics()]).then(([layout]) => layout);

/** A sign-in is under way: the layout's code loads while the server answers. */
export function preloadAgentShell(): void {
  void loadAgentShell().catch(() => undefined);
}
