// The page around the game: loads the data file and the WebAssembly module, shows progress and
// errors, starts sound, full screen and landscape on the first tap, pauses on a hidden tab and
// keeps one running copy per browser (saved progress is shared by every tab of the site), shows
// one notice at a time and offers a new build of the game when the player is not fighting.
'use strict';
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var canvas = byId('canvas');
  var game = 0;         // the running game's handle, once main() has started it
  var stopped = false;  // a fatal error or the game's own end: nothing more runs
  var touchedOnce = false;

  // What tests and tools read: load times, the last message shown and where an update stands
  // ("none", "ready": a new build waits, "applying": the page reloads into it, "not found").
  var status = window.ragbrawlStatus = {
    firstFrameMs: null, startedMs: null, error: null, notice: null, ended: null, update: 'none',
  };

  function showError(text) {
    if (stopped && status.error) return;  // the first error is the one that explains
    stopped = true;
    status.error = text;
    console.error(text);
    byId('loading').hidden = true;
    byId('error-text').textContent = text;
    byId('error').hidden = false;
  }

  // One notice at a time; the others wait their turn. A notice with a topic replaces an earlier
  // one of that topic (saving failed, then works again). `onTap` makes the notice a button.
  var notices = [];
  function showNotice(text, topic, onTap) {
    console.warn(text);
    var entry = { text: text, topic: topic || null, onTap: onTap || null };
    var at = -1;
    for (var i = 0; i < notices.length && at < 0; i++) {
      if ((topic && notices[i].topic === topic) || notices[i].text === text) at = i;
    }
    if (at >= 0) notices[at] = entry;
    else notices.push(entry);
    drawNotice();
  }
  function dropNotice(topic) {
    notices = notices.filter(function (n) { return n.topic !== topic; });
    drawNotice();
  }
  function drawNotice() {
    var n = notices[0];
    byId('notice').hidden = !n;
    if (!n) return;
    status.notice = n.text;
    byId('notice-text').textContent = n.text;
    byId('notice').classList.toggle('action', !!n.onTap);
  }
  byId('notice-text').addEventListener('click', function () {
    var n = notices[0];
    if (n && n.onTap) n.onTap();
  });
  byId('notice-close').addEventListener('click', function () {
    notices.shift();
    drawNotice();
  });

  function showEnded(text) {
    stopped = true;
    status.ended = text;
    byId('error-text').textContent = text;
    byId('error').hidden = false;
  }

  byId('error-reload').addEventListener('click', function () { window.location.reload(); });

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
      else if (kind === 3) progressNeedsUpdate(text);
      else if (kind === 4) showNotice(text, 'saving');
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

  // The game's input handlers cancel every touch event they take. A touch the browser ends itself
  // (touchcancel, or a move during a scroll) cannot be cancelled, and trying logs an error: such
  // events still reach the game, without the attempt.
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (!e.cancelable) Object.defineProperty(e, 'preventDefault', { value: function () {} });
    }, { capture: true, passive: true });
  });

  // Safe areas (a notch, rounded corners, the home bar): a hidden probe is padded by the
  // env(safe-area-inset-*) values, which the game keeps its buttons and readouts out of. Tests
  // emulate insets with the --ragbrawl-inset-* custom properties and a resize event.
  var insetProbe = null;
  function passInsets() {
    if (!game || stopped) return;
    if (!insetProbe) {
      insetProbe = document.createElement('div');
      insetProbe.id = 'safe-area-probe';
      document.body.appendChild(insetProbe);
    }
    var css = getComputedStyle(insetProbe);
    var px = function (v) { return parseFloat(v) || 0; };
    Module._ragbrawl_set_insets(game, px(css.paddingTop), px(css.paddingRight), px(css.paddingBottom), px(css.paddingLeft));
  }
  window.addEventListener('resize', passInsets);
  window.addEventListener('orientationchange', passInsets);

  document.addEventListener('visibilitychange', function () {
    if (game && !stopped) Module._ragbrawl_set_visible(game, document.hidden ? 0 : 1);
    if (!document.hidden) checkForUpdate();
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
    print: function (text) { console.info(text); },
    // The game's own log lines are for developers; what else it writes to stderr is a warning.
    printErr: function (text) {
      if (/^\[log\] /.test(text)) console.info(text);
      else console.warn(text);
    },
    setStatus: setProgress,
    onAbort: function (what) { showError('Ragbrawl stopped: ' + what); },
    ragbrawlStarted: function (handle) {
      game = handle;
      status.startedMs = performance.now();
      if (document.hidden) Module._ragbrawl_set_visible(game, 0);
      passInsets();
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

  // Offline play after the first visit, and new builds. Browsers allow service workers on https
  // and localhost. The worker answers from its cache, so the page itself asks whether the server
  // has a new build: when it loads and whenever it becomes visible.
  var registration = null;
  var waiting = null;        // a new build's worker, installed and waiting for this page to let it in
  var updateWanted = false;  // the player asked for the update before one was found

  // Only a build that serves the page is checked (a first visit installs the newest anyway).
  // Chromium may answer a check up to a minute after the page loaded; later checks join it.
  function checkForUpdate() {
    var active = registration && registration.active;
    if (!active || active.state !== 'activated' || registration.installing || !navigator.serviceWorker.controller) {
      return Promise.resolve();
    }
    return registration.update().catch(function (e) {
      console.info('No check for a new version: ' + (e && e.message ? e.message : e));
    });
  }

  function watchInstalling(worker) {
    worker.addEventListener('statechange', function () {
      if (worker.state === 'installed' && navigator.serviceWorker.controller) newBuildWaiting(worker);
    });
  }

  function newBuildWaiting(worker) {
    waiting = worker;
    if (status.update !== 'applying') status.update = 'ready';
    if (updateWanted) applyUpdate();
  }

  // The new build takes over and the page reloads into it; saved progress is already stored.
  function applyUpdate() {
    if (!registration) {
      // No worker keeps a build here: a reload asks the server for its newest.
      status.update = 'applying';
      window.location.reload();
      return;
    }
    if (!waiting) {
      updateWanted = true;
      checkForUpdate().then(function () {
        if (!waiting && registration && !registration.installing) {
          status.update = 'not found';
          showNotice('No newer version could be downloaded yet. Check the connection, then tap here to try again.',
                     'update', applyUpdate);
        }
      });
      return;
    }
    status.update = 'applying';
    navigator.serviceWorker.addEventListener('controllerchange', function () { window.location.reload(); });
    waiting.postMessage('activate');
  }

  // Saved progress from a newer build: this one keeps it untouched and asks to be replaced.
  function progressNeedsUpdate(text) {
    showNotice(text + ' Tap here to update.', 'update', applyUpdate);
  }

  // A new build is offered only when no fight runs: on the pause overlay, after a game over, or
  // in a scene without a fight (no pause overlay), and it goes away when the fight resumes.
  var kNewBuild = 'New version ready: tap to update';
  function calmMoment() {
    if (stopped) return true;
    if (!game) return false;
    var pause = Module.ragbrawlQuery('object:pause/panel');
    var over = Module.ragbrawlQuery('object:game_over/panel');
    return !pause || pause.active || !!(over && over.active);
  }
  setInterval(function () {
    if (!waiting || status.update !== 'ready') return;
    var offered = notices.some(function (n) { return n.text === kNewBuild; });
    var calm = calmMoment();
    if (calm && !offered && !notices.some(function (n) { return n.topic === 'update'; })) {
      showNotice(kNewBuild, 'update', applyUpdate);
    } else if (!calm && offered) {
      dropNotice('update');
    }
  }, 250);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      registration = reg;
      if (reg.waiting && navigator.serviceWorker.controller) newBuildWaiting(reg.waiting);
      if (reg.installing) watchInstalling(reg.installing);
      reg.addEventListener('updatefound', function () { if (reg.installing) watchInstalling(reg.installing); });
      return checkForUpdate();
    }).catch(function (e) {
      console.warn('Offline play is not available: ' + (e && e.message ? e.message : e));
    });
  }

  startAlone();
})();
