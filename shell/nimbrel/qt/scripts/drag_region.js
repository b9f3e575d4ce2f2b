// Drag regions of a frameless window: a primary-button press on an element that itself carries
// data-nimbrel-drag-region moves the window once the pointer moves; a double press toggles the
// maximised state. Presses on the element's children (buttons, fields, text) stay the page's.
(function () {
  'use strict';
  const internals = window.__NIMBREL_INTERNALS__;
  if (!internals) return;
  const ATTRIBUTE = 'data-nimbrel-drag-region';
  let press = null;

  const call = (operation) => internals.invoke(`plugin:window|${operation}`).catch(() => {});

  document.addEventListener('mousedown', (event) => {
    press = null;
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element) || !target.hasAttribute(ATTRIBUTE)) return;
    if (event.detail === 2) {
      call('internal_toggle_maximize');
      return;
    }
    press = { x: event.screenX, y: event.screenY };
  });

  // The window manager takes the pointer only when the press really becomes a drag, so a
  // double press still reaches the page.
  document.addEventListener('mousemove', (event) => {
    if (!press || (event.buttons & 1) === 0) {
      press = null;
      return;
    }
    if (event.screenX === press.x && event.screenY === press.y) return;
    press = null;
    call('start_dragging');
  });

  document.addEventListener('mouseup', () => {
    press = null;
  });
})();
