// The page around the game: loads the data file and the WebAssembly module, shows progress and
// errors, a start screen whose tap starts the game with sound, full screen and landscape, pauses
// on a hidden tab and keeps one running copy per browser (saved progress is shared by every tab
// of the site), shows one notice at a time and offers a new build of the game when the player is
// not fighting. On phones: vibration for the game, the screen kept awake in a fight, storage
// kept once there is progress, and on iOS how to add the game to the home screen.
'use strict';
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var canvas = byId('canvas');
  var game = 0;         // the running game's handle, once main() has started it
  var stopped = false;  // a fatal error or the game's own end: nothing more runs

  // What tests and tools read: load times, the last message shown and where an update stands
  // ("none", "ready": a new build waits, "applying": the page reloads into it, "not found").
  var status = window.ragbrawlStatus = {
    firstFrameMs: null, startedMs: null, error: null, notice: null, ended: null, update: 'none',
    // The start screen's tap ("tap", "click" or "key"), the screen wake lock ("none", "held",
    // "released", "refused") and storage.persist()'s answer (null until asked).
    started: null, wakeLock: 'none', persisted: null,
  };

  function showError(text) {
    if (stopped && status.error) return;  // the first error is the one that explains
    stopped = true;
    status.error = text;
    console.error(text);
    byId('loading').hidden = true;
    byId('start').hidden = true;
    byId('error-text').textContent = text;
    byId('error').hidden = false;
  }

  // One notice at a time; the others wait their turn. A notice with a topic replaces an earlier
  // one of that topic (saving failed, then works again). `onTap` makes the notice a button; a
  // hint is advice rather than a problem.
  var notices = [];
  function showNotice(text, topic, onTap, hint) {
    if (hint) console.info(text);
    else console.warn(text);
    var entry = { text: text, topic: topic || null, onTap: onTap || null, hint: !!hint };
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
    byId('notice').classList.toggle('hint', n.hint);
    if (n.shown) n.shown();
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
    byId('start').hidden = true;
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
    canVibrate: canVibrate,
    vibrate: function (pattern) {
      try {
        navigator.vibrate(pattern);
      } catch (e) {
        console.info('No vibration: ' + (e && e.message ? e.message : e));
      }
    },
    // The pause overlay's way back: only where this browser can put the page in full screen.
    fullscreenOffered: function () {
      var enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
      return !!enabled && !(document.fullscreenElement || document.webkitFullscreenElement);
    },
    enterFullscreen: fullscreenLandscape,
  };

  // Phones vibrate; desktop browsers have the call but nothing to shake.
  function canVibrate() {
    return typeof navigator.vibrate === 'function' && !!window.matchMedia && matchMedia('(pointer: coarse)').matches;
  }

  // Browsers open audio only inside a gesture's own event handler.
  function onGesture() {
    if (!game || stopped) return;
    Module._ragbrawl_gesture(game);
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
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
    keepAwake();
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
      showStart();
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

  // A new build is offered only when no fight runs: on the start screen, on the pause overlay,
  // after a game over, or in a scene without a fight (no pause overlay), and it goes away when
  // the fight resumes.
  var kNewBuild = 'New version ready: tap to update';
  function calmMoment() {
    if (stopped) return true;
    if (!game) return false;
    if (!status.started) return true;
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

  // The start screen: the game waits behind it with no game time, so the first fight begins when
  // the player is looking. Its tap opens sound, and on a touch screen asks for full screen and
  // landscape. Scenes reload inside the page, so it shows once per page load.
  var lastPointer = 'mouse';
  function showStart() {
    if (stopped) return;
    byId('loading').hidden = true;
    byId('start').hidden = false;
    byId('start-button').focus();
    offerHomeScreen();
  }
  function startGame(how) {
    if (!game || stopped || status.started) return;
    status.started = how;
    byId('start').hidden = true;
    onGesture();
    if (how === 'tap') fullscreenLandscape();
    Module._ragbrawl_begin(game);
    canvas.focus();
  }
  window.addEventListener('pointerdown', function (e) { lastPointer = e.pointerType || 'mouse'; }, true);
  byId('start').addEventListener('click', function () {
    startGame(lastPointer === 'mouse' ? 'click' : 'tap');
  });
  // Keys start it too, and go no further: the key that starts the game must not also pause it.
  window.addEventListener('keydown', function (e) {
    if (byId('start').hidden || !game || /^(Shift|Control|Alt|Meta|Tab|F\d+)$/.test(e.key)) return;
    e.preventDefault();
    e.stopPropagation();
    if (!e.repeat) startGame('key');
  }, true);

  // The screen stays awake while a fight runs; a pause, a hidden page, the game-over card or an
  // interstitial lets it dim. The browser drops the lock itself when the page is hidden.
  var wakeLock = null, wakeAsking = false;
  function fightRuns() {
    if (!status.started || stopped || document.hidden) return false;
    var state = Module.ragbrawlQuery('state');
    if (!state || state.paused || state.pause_reason !== 'none') return false;
    return !!Module.ragbrawlQuery('object:pause/panel');  // a scene with a fight has a pause overlay
  }
  function keepAwake() {
    if (!navigator.wakeLock || !game) return;
    var wanted = fightRuns();
    if (wanted && !wakeLock && !wakeAsking) {
      wakeAsking = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        wakeAsking = false;
        wakeLock = lock;
        status.wakeLock = 'held';
        lock.addEventListener('release', function () {
          if (wakeLock === lock) wakeLock = null;
          status.wakeLock = 'released';
        });
        if (!fightRuns()) keepAwake();  // the fight stopped while the browser answered
      }, function (e) {
        wakeAsking = false;
        status.wakeLock = 'refused';
        console.info('The screen may dim: ' + (e && e.message ? e.message : e));
      });
    } else if (!wanted && wakeLock) {
      var lock = wakeLock;
      wakeLock = null;
      status.wakeLock = 'released';
      lock.release().catch(function () {});
    }
  }

  // Browsers may clear a site's storage (Safari after a week without a visit) unless it is kept:
  // asked once per page load, when the game has saved some progress.
  var persistAsked = false;
  function progressSaved() {
    try {
      var doc = JSON.parse(localStorage.getItem('ragbrawl/prefs') || 'null');
      var prefs = doc && doc.prefs;
      return !!prefs && Object.keys(prefs).some(function (k) { return prefs[k] !== 0; });
    } catch (e) {
      return false;
    }
  }
  function keepStorage() {
    if (persistAsked || !navigator.storage || !navigator.storage.persist || !progressSaved()) return;
    persistAsked = true;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (kept) {
      status.persisted = !!kept;
    }, function (e) {
      status.persisted = false;
      console.info('Storage may be cleared by the browser: ' + (e && e.message ? e.message : e));
    });
  }

  // iOS: Safari can neither lock the orientation nor show a page in full screen, and it clears
  // the storage of sites not visited for a week; a game added to the home screen has neither
  // problem. Said once per browser, on the start screen.
  var kHomeScreenSeen = 'ragbrawl/home-screen-hint';
  function iosSafariInBrowser() {
    var ua = navigator.userAgent;
    var ios = /iPhone|iPad|iPod/.test(ua) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
    var safari = /Safari\//.test(ua) && !/CriOS|FxiOS|EdgiOS|OPiOS|GSA\//.test(ua);
    var installed = navigator.standalone === true ||
      (!!window.matchMedia && matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches);
    return ios && safari && !installed;
  }
  function offerHomeScreen() {
    var seen = null;
    try {
      seen = localStorage.getItem(kHomeScreenSeen);
    } catch (e) {
      return;  // nowhere to keep it as seen: better never than every time
    }
    if (seen || !iosSafariInBrowser()) return;
    showNotice('Play full screen and keep your coins safe: tap Share, then \u201cAdd to Home Screen\u201d.',
               'home-screen', null, true);
    var n = notices[notices.length - 1];
    n.shown = function () {
      n.shown = null;
      try {
        localStorage.setItem(kHomeScreenSeen, '1');
      } catch (e) {
        // Not kept: it comes again next time, which is all that is lost.
      }
    };
    drawNotice();
  }

  setInterval(function () {
    if (!game || stopped) return;
    keepAwake();
    keepStorage();
  }, 250);

  startAlone();
})();
