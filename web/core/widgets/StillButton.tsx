import { Button } from 'antd';
import { memo } from 'react';

/**
 * antd's Button, drawn again only when its props change. A Button is among the costliest of antd's
 * components to draw, and rows of them sit in panels that draw at every switch of conversation
 * with the same labels, states and (stable) handlers. Give it icons made once, not in the render.
 */
export const StillButton = memo(Button);
