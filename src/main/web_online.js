// The page's side of an online duel (src/main/web_main.cpp): the page (web/ragbrawl-online.js)
// supplies Module.ragbrawlOnline, the data channel to the other side.
mergeInto(LibraryManager.library, {
  // The session's packet, copied out of the heap; dropped while no channel is open (the session
  // sends again what matters).
  ragbrawl_online_send: function(bytes, size) {
    var online = Module['ragbrawlOnline'];
    if (online && online.send) online.send(HEAPU8.slice(bytes, bytes + size));
  },
  // "Play online" on the duel's screen: the page makes the room and its waiting screen.
  ragbrawl_online_open: function() {
    var menu = Module['ragbrawlOnlineMenu'];
    if (menu && menu.create) menu.create();
  },
  // Back on an online duel's winner screen: the page goes back to its own duel.
  ragbrawl_online_leave: function() {
    var menu = Module['ragbrawlOnlineMenu'];
    if (menu && menu.leave) menu.leave();
  },
});
