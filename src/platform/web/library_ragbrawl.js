// Browser services behind the web backend's C++ classes: local storage for saved progress,
// messages on the page, full screen and links. Each function is declared by a C++ file of
// src/platform/web/; the page (web/ragbrawl-page.js) supplies Module.ragbrawlPage.
mergeInto(LibraryManager.library, {
  $ragbrawlCopyOut__deps: ['malloc'],
  $ragbrawlCopyOut: function(text, out) {
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    if (ptr) stringToUTF8(text, ptr, size);
    HEAPU32[out >> 2] = ptr;
  },
  // The player reads these in notices: the browser's reason in words, its exception for the console.
  $ragbrawlErrorText: function(e) {
    console.info('Browser storage refused: ' + (e && e.name ? e.name + ': ' + e.message : String(e)));
    var name = e && e.name;
    if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED') return "this browser's storage for the game is full";
    if (name === 'SecurityError') return 'this browser does not let the game store anything (private window or site settings?)';
    return 'this browser refused to store it';
  },

  // 1 with *value set (malloc'd), 0 when the key holds nothing, -1 with *error set.
  ragbrawl_storage_get__deps: ['$ragbrawlCopyOut', '$ragbrawlErrorText'],
  ragbrawl_storage_get: function(key, value, error) {
    try {
      var text = window.localStorage.getItem(UTF8ToString(key));
      if (text === null) return 0;
      ragbrawlCopyOut(text, value);
      return 1;
    } catch (e) {
      ragbrawlCopyOut(ragbrawlErrorText(e), error);
      return -1;
    }
  },

  // 0, or -1 with *error set; the old value stays when the browser refuses the new one.
  ragbrawl_storage_set__deps: ['$ragbrawlCopyOut', '$ragbrawlErrorText'],
  ragbrawl_storage_set: function(key, value, error) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 0;
    } catch (e) {
      ragbrawlCopyOut(ragbrawlErrorText(e), error);
      return -1;
    }
  },

  ragbrawl_storage_remove: function(key) {
    try {
      window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
      // Only damaged copies already kept elsewhere are removed; a refusal loses nothing.
    }
  },

  // kind 0: the game stopped (fatal); 1: a notice the player must see (damaged progress set
  // aside); 2: the game ended by itself; 3: saved progress asks for an update; 4: saving stopped
  // or works again.
  ragbrawl_page_message: function(kind, text) {
    var message = UTF8ToString(text);
    var page = Module['ragbrawlPage'];
    if (page) page.message(kind, message);
    else if (kind === 0) console.error(message);
    else console.warn(message);
  },

  // The page address's query ("?scene=2"), malloc'd into *out.
  ragbrawl_page_query__deps: ['$ragbrawlCopyOut'],
  ragbrawl_page_query: function(out) {
    ragbrawlCopyOut(window.location.search || '', out);
  },

  // SDL's audio code calls autoResumeAudioContext and dynCall from its inline JavaScript.
  ragbrawl_page_first_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  ragbrawl_page_first_frame: function() {
    var page = Module['ragbrawlPage'];
    if (page) page.firstFrame();
  },

  ragbrawl_page_toggle_fullscreen: function() {
    var page = Module['ragbrawlPage'];
    if (page) page.toggleFullscreen();
  },

  // Vibration and full screen go through the page, which knows what this browser offers.
  ragbrawl_page_can_vibrate: function() {
    var page = Module['ragbrawlPage'];
    return page && page.canVibrate() ? 1 : 0;
  },

  ragbrawl_page_vibrate: function(pattern, count) {
    var page = Module['ragbrawlPage'];
    if (!page) return;
    var ms = [];
    for (var i = 0; i < count; i++) ms.push(HEAP32[(pattern >> 2) + i]);
    page.vibrate(ms);
  },

  ragbrawl_page_fullscreen_offered: function() {
    var page = Module['ragbrawlPage'];
    return page && page.fullscreenOffered() ? 1 : 0;
  },

  ragbrawl_page_enter_fullscreen: function() {
    var page = Module['ragbrawlPage'];
    if (page) page.enterFullscreen();
  },

  ragbrawl_page_open_url: function(url) {
    var page = Module['ragbrawlPage'];
    if (page) page.openUrl(UTF8ToString(url));
  },
});
