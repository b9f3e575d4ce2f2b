// The page of the input-guard tests: the guards and the copy-text rules, nothing else.
export { installContextMenuGuard } from '../../web/desktop/boot/contextMenuGuard';
export { installTextSelectionGuard } from '../../web/desktop/boot/textSelectionGuard';
export { copyTextOf } from '../../web/desktop/boot/textSegments';
export { installWindowsCopyBridge, windowsCopyText } from '../../web/desktop/boot/windowsCopyBridge';
