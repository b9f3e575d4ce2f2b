// The page global of the desktop shell: present from document creation, so the web client can
// tell synchronously that it runs inside the shell. Calls wait in a queue until the transport is
// ready; answers are matched by call id and by this document's own id.
(function () {
  'use strict';
  if (window.__NIMBREL_INTERNALS__) return;
  const label = __NIMBREL_LABEL__;
  const maxCallLength = __NIMBREL_MAX_CALL_LENGTH__;
  const QWebChannel = (function () {
    __NIMBREL_QWEBCHANNEL__;
    return QWebChannel;
  })();
  const pageId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  const pending = new Map();
  const callbacks = new Map();
  const queue = [];
  let transport = null;
  let nextCallId = 1;
  let nextCallbackId = 1;

  function send(text) {
    if (transport) transport.invoke(text);
    else queue.push(text);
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
      send(text);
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
      const call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if (message.ok) call.resolve(message.value);
      else call.reject(message.value);
    } else if (message.kind === 'callback') {
      const entry = callbacks.get(message.id);
      if (!entry) return;
      if (entry.once) callbacks.delete(message.id);
      entry.callback(message.payload);
    }
  }

  function connect() {
    if (transport) return true;
    if (!(window.qt && window.qt.webChannelTransport)) return false;
    new QWebChannel(window.qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.nimbrel;
      bridge.deliver.connect(receive);
      transport = bridge;
      for (const text of queue.splice(0)) bridge.invoke(text);
    });
    return true;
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

  if (!connect()) {
    // The transport object can appear a little after document creation.
    let attempts = 0;
    const retry = () => {
      if (connect() || ++attempts > 2000) return;
      setTimeout(retry, attempts < 50 ? 1 : 20);
    };
    document.addEventListener('DOMContentLoaded', connect, { once: true });
    retry();
  }
})();
