// Replaces the page's Notification with one that forwards to the notification plug-in. On the
// Windows form the first permission check does not ask the plug-in: the permission reads
// "denied" until the page itself asks for it.
(function () {
  'use strict';
  const internals = window.__NIMBREL_INTERNALS__;
  if (!internals) return;
  const windowsForm = __TEMPLATE_windows__;
  let permission = 'default';

  function ShellNotification(title, options) {
    const body = Object.assign({}, options || {}, { title: String(title) });
    internals.invoke('plugin:notification|notify', { options: body }).catch(() => {});
  }

  ShellNotification.requestPermission = function requestPermission(callback) {
    return internals.invoke('plugin:notification|request_permission').then((answer) => {
      permission = answer === 'granted' || answer === 'denied' ? answer : 'default';
      if (typeof callback === 'function') callback(permission);
      return permission;
    });
  };

  Object.defineProperty(ShellNotification, 'permission', {
    enumerable: true,
    get: () => permission,
  });

  window.Notification = ShellNotification;

  function firstCheck() {
    if (windowsForm) return Promise.resolve(false);
    return internals.invoke('plugin:notification|is_permission_granted');
  }

  firstCheck().then(
    (granted) => {
      if (permission === 'default') permission = granted ? 'granted' : 'denied';
    },
    () => {},
  );
})();
