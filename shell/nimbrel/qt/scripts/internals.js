// The page global of the desktop shell: present from document creation, so the web client can
// tell synchronously that it runs inside the shell. The transport (the web channel library and
// its exchange with the shell) waits until the page has loaded: the shell answers no command
// before its set-up, which runs at that load, so connecting earlier only slows the first paint.
// Calls wait in a queue until then, in order; one still waiting after the bound is refused.
// Answers are matched by call id and by this document's own id.
(function () {
  'use strict';
  if (window.__NIMBREL_INTERNALS__) return;
  const label = __NIMBREL_LABEL__;
  const maxCallLength = __NIMBREL_MAX_CALL_LENGTH__;
  // Well past the shell's own bound on waiting for the first load.
  const transportWaitMs = 30000;
  const transportMissing = '桌面程序的通道未能建立，请重新启动程序';
  // Compiled only when the transport is made.
  const webChannelLibrary = function () {
    __NIMBREL_QWEBCHANNEL__;
    return QWebChannel;
  };
  const pageId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  const pending = new Map();
  const callbacks = new Map();
  const queue = [];
  let transport = null;
  let nextCallId = 1;
  let nextCallbackId = 1;

  // A call that found no transport is refused once the bound has passed; the ones after it
  // still go out should the transport come.
  function send(id, text) {
    if (transport) {
      transport.invoke(text);
      return;
    }
    const entry = { id, text };
    queue.push(entry);
    setTimeout(() => {
      const at = queue.indexOf(entry);
      if (at < 0) return;
      queue.splice(at, 1);
      settle(id, false, transportMissing);
    }, transportWaitMs);
  }

  function settle(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  }

  // A raw bytes body carries no named arguments; the shell is told that it was one.
  function isBytes(args) {
    return args instanceof ArrayBuffer || ArrayBuffer.isView(args);
  }

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextCallId++;
      let text;
      try {
        const call = { id, pageId, cmd: String(cmd) };
        if (isBytes(args)) call.bytes = true;
        else call.args = args === undefined ? {} : args;
        text = JSON.stringify(call);
      } catch (error) {
        reject(String(error));
        return;
      }
      // The shell refuses it as well; refused here, it never holds up the transport.
      if (text.length > maxCallLength) {
        reject('call too large');
        return;
      }
      pending.set(id, { resolve, reject });
      send(id, text);
    });
  }

  function transformCallback(callback, once) {
    const id = nextCallbackId++;
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function receive(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (error) {
      return;
    }
    if (!message || message.pageId !== pageId) return;
    if (message.kind === 'answer') {
      settle(message.id, message.ok, message.value);
    } else if (message.kind === 'callback') {
      const entry = callbacks.get(message.id);
      if (!entry) return;
      if (entry.once) callbacks.delete(message.id);
      entry.callback(message.payload);
    }
  }

  function connect() {
    if (!(window.qt && window.qt.webChannelTransport)) return false;
    const QWebChannel = webChannelLibrary();
    new QWebChannel(window.qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.nimbrel;
      bridge.deliver.connect(receive);
      transport = bridge;
      for (const entry of queue.splice(0)) bridge.invoke(entry.text);
    });
    return true;
  }

  // The transport object can appear a little after it is first looked for.
  let connectStarted = false;
  function connectSoon() {
    if (connectStarted) return;
    connectStarted = true;
    let attempts = 0;
    const retry = () => {
      if (connect() || ++attempts > 2000) return;
      setTimeout(retry, attempts < 50 ? 1 : 20);
    };
    retry();
  }

  Object.defineProperty(window, '__NIMBREL_INTERNALS__', {
    value: Object.freeze({
      invoke,
      transformCallback,
      unregisterCallback,
      metadata: Object.freeze({
        currentWindow: Object.freeze({ label }),
        currentWebview: Object.freeze({ label }),
      }),
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });

  // After the load's own tasks, so that the shell hears of the load before the first call; a
  // load held up by a slow resource holds the transport up a second at most.
  window.addEventListener('load', () => setTimeout(connectSoon, 0), { once: true });
  document.addEventListener('DOMContentLoaded', () => setTimeout(connectSoon, 1000), { once: true });
})();
