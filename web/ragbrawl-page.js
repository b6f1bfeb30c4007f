// The page around the game: loads the data file and the WebAssembly module, shows progress and
// errors, starts sound, full screen and landscape on the first tap, pauses on a hidden tab and
// keeps one running copy per browser (saved progress is shared by every tab of the site).
'use strict';
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var canvas = byId('canvas');
  var game = 0;         // the running game's handle, once main() has started it
  var stopped = false;  // a fatal error or the game's own end: nothing more runs
  var touchedOnce = false;

  // What tests and tools read: load times and the last message shown.
  var status = window.ragbrawlStatus = { firstFrameMs: null, startedMs: null, error: null, notice: null, ended: null };

  function showError(text) {
    if (stopped && status.error) return;  // the first error is the one that explains
    stopped = true;
    status.error = text;
    console.error(text);
    byId('loading').hidden = true;
    byId('error-text').textContent = text;
    byId('error').hidden = false;
  }

  function showNotice(text) {
    status.notice = text;
    console.warn(text);
    byId('notice-text').textContent = text;
    byId('notice').hidden = false;
  }

  function showEnded(text) {
    stopped = true;
    status.ended = text;
    byId('error-text').textContent = text;
    byId('error').hidden = false;
  }

  byId('error-reload').addEventListener('click', function () { window.location.reload(); });
  byId('notice-close').addEventListener('click', function () { byId('notice').hidden = true; });

  function requestFullscreen() {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return Promise.reject(new Error('no fullscreen'));
    try {
      return Promise.resolve(request.call(root, { navigationUI: 'hide' }));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  // Phones: full screen, then landscape. Either may be refused; the game plays on as it is.
  function fullscreenLandscape() {
    requestFullscreen().then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function (e) {
      console.info('Full screen or landscape not granted: ' + (e && e.message ? e.message : e));
    });
  }

  var page = {
    message: function (kind, text) {
      if (kind === 0) showError(text);
      else if (kind === 2) showEnded(text);
      else showNotice(text);
    },
    firstFrame: function () {
      status.firstFrameMs = performance.now();
      byId('loading').hidden = true;
      canvas.focus();
    },
    toggleFullscreen: function () {
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        requestFullscreen().catch(function () {});
      }
    },
    openUrl: function (url) {
      window.open(url, '_blank', 'noopener,noreferrer');
    },
  };

  // Browsers open audio only inside a gesture's own event handler.
  function onGesture(event) {
    if (!game || stopped) return;
    Module._ragbrawl_gesture(game);
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (!touchedOnce && event.pointerType === 'touch') {
      touchedOnce = true;
      fullscreenLandscape();
    }
  }
  window.addEventListener('keydown', onGesture, true);
  window.addEventListener('mousedown', onGesture, true);
  window.addEventListener('pointerup', function (e) { if (e.pointerType !== 'mouse') onGesture(e); }, true);

  document.addEventListener('visibilitychange', function () {
    if (game && !stopped) Module._ragbrawl_set_visible(game, document.hidden ? 0 : 1);
  });

  function failed(what) {
    if (game) return showError('Ragbrawl stopped: ' + what);
    var download = /fetch|network/i.test(what) ? ' (a file of the game did not download: check the connection, then reload)' : '';
    showError('Ragbrawl could not start: ' + what + download);
  }
  window.addEventListener('error', function (e) {
    failed(e.error && e.error.message ? e.error.message : e.message);
  });
  window.addEventListener('unhandledrejection', function (e) {
    failed(e.reason && e.reason.message ? e.reason.message : String(e.reason));
  });

  function setProgress(text) {
    // Emscripten reports "Downloading data... (done/total)".
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    var bar = byId('loading-bar');
    if (m && +m[2] > 0) {
      bar.max = +m[2];
      bar.value = +m[1];
      byId('loading-text').textContent = 'Loading… ' + Math.round((100 * m[1]) / m[2]) + ' %';
    } else if (text) {
      byId('loading-text').textContent = text.replace(/\.\.\.$/, '…');
    }
  }

  window.Module = {
    canvas: canvas,
    ragbrawlPage: page,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: setProgress,
    onAbort: function (what) { showError('Ragbrawl stopped: ' + what); },
    ragbrawlStarted: function (handle) {
      game = handle;
      status.startedMs = performance.now();
      if (document.hidden) Module._ragbrawl_set_visible(game, 0);
    },
    // Read-only view of the running game (tests and tools): "state", "object:PATH",
    // "ui:PATH", "pref:KEY".
    ragbrawlQuery: function (what) {
      if (!game) return null;
      return JSON.parse(Module.ccall('ragbrawl_query', 'string', ['number', 'string'], [game, what]));
    },
  };

  function loadScript(src) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;  // the data loader must run before the module
    s.onerror = function () { showError('Ragbrawl could not start: ' + src + ' could not be downloaded.'); };
    document.body.appendChild(s);
  }

  function start() {
    if (typeof WebAssembly !== 'object') {
      showError('This browser cannot run WebAssembly, which Ragbrawl needs. Try a current Chrome, Firefox or Safari.');
      return;
    }
    loadScript('ragbrawl-data.js');
    loadScript('ragbrawl.js');
  }

  // One running copy per browser: two tabs would each save over the other's coins.
  function startAlone() {
    if (!navigator.locks || !navigator.locks.request) return start();
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, 3000);
    navigator.locks.request('ragbrawl-running', { signal: controller.signal }, function () {
      clearTimeout(timer);
      start();
      return new Promise(function () {});  // held until the page goes away
    }).catch(function (e) {
      if (e && e.name === 'AbortError') {
        showError('Ragbrawl is already running in another tab or window of this browser. ' +
                  'Close it, then reload this page.');
      } else {
        start();
      }
    });
  }

  // Offline play after the first visit. Browsers allow service workers on https and localhost.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('Offline play is not available: ' + (e && e.message ? e.message : e));
    });
  }

  startAlone();
})();
