// The page's side of the browser's replays (src/main/web_replay.cpp): the page
// (web/ragbrawl-replay.js) supplies Module.ragbrawlReplay, what it has opened, and
// Module.ragbrawlReplayPage, its share sheet and "Replay" label.
mergeInto(LibraryManager.library, {
  $ragbrawlReplayOut__deps: ['malloc'],
  $ragbrawlReplayOut: function(bytes, out) {
    var ptr = _malloc(Math.max(bytes.length, 1));
    if (ptr) HEAPU8.set(bytes, ptr);
    HEAPU32[out >> 2] = ptr;
    return ptr ? bytes.length : 0;
  },
  $ragbrawlReplayText__deps: ['$ragbrawlReplayOut'],
  $ragbrawlReplayText: function(text, out) {
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    if (ptr) stringToUTF8(text, ptr, size);
    HEAPU32[out >> 2] = ptr;
  },

  // 0 nothing opened, 1 still loading, 2 ready (*bytes, *size, *name set), 3 failed (*error set).
  ragbrawl_replay_take__deps: ['$ragbrawlReplayOut', '$ragbrawlReplayText'],
  ragbrawl_replay_take: function(bytes, size, name, error) {
    var r = Module['ragbrawlReplay'];
    if (!r || r.state === 'none') return 0;
    if (r.state === 'loading') return 1;
    if (r.state === 'failed') {
      ragbrawlReplayText(r.error || 'the replay could not be opened', error);
      return 3;
    }
    HEAP32[size >> 2] = ragbrawlReplayOut(r.bytes, bytes);
    ragbrawlReplayText(r.name || 'replay', name);
    return 2;
  },

  ragbrawl_replay_share: function(bytes, size) {
    var page = Module['ragbrawlReplayPage'];
    if (page) page.share(HEAPU8.slice(bytes, bytes + size));
  },

  ragbrawl_replay_progress: function(frame, frames, ended) {
    var page = Module['ragbrawlReplayPage'];
    if (page) page.progress(frame, frames, !!ended);
  },

  ragbrawl_replay_refused: function(message) {
    var page = Module['ragbrawlReplayPage'];
    if (page) page.refused(UTF8ToString(message));
  },
});
