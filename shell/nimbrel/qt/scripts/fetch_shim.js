// Qt WebEngine 6.4 cannot fetch a custom scheme; same-scheme fetches go through XHR instead.
(function () {
  'use strict';
  const nativeFetch = window.fetch;
  if (typeof nativeFetch !== 'function') return;

  function targetOf(input) {
    try {
      const href = input instanceof Request ? input.url : String(input);
      return new URL(href, window.location.href);
    } catch (error) {
      return null;
    }
  }

  window.fetch = function fetch(input, init) {
    const url = targetOf(input);
    if (!url || url.protocol !== window.location.protocol || url.protocol !== 'nimbrel:') {
      return nativeFetch.apply(this, arguments);
    }
    const options = init || {};
    const method = options.method || (input instanceof Request ? input.method : 'GET');
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open(method, url.href);
      xhr.responseType = 'arraybuffer';
      const signal = options.signal || (input instanceof Request ? input.signal : undefined);
      if (signal) {
        if (signal.aborted) {
          reject(new DOMException('The operation was aborted.', 'AbortError'));
          return;
        }
        signal.addEventListener('abort', () => xhr.abort(), { once: true });
      }
      xhr.onload = () => {
        const headers = new Headers();
        const type = xhr.getResponseHeader('Content-Type');
        if (type) headers.set('Content-Type', type);
        resolve(new Response(xhr.response, { status: xhr.status || 200, headers }));
      };
      xhr.onerror = () => reject(new TypeError('Failed to fetch'));
      xhr.onabort = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
      xhr.send();
    });
  };
})();
