// The online duel's screens in the page. "Play online" on the duel's screen (the game calls
// Module.ragbrawlOnlineMenu.create) makes a room code from the browser's secure random source and
// reloads the page as that room's host; the waiting screen shows the code big, a link for the
// other player (Share: the share sheet where there is one, else the clipboard), a field to join
// someone else's room by its code, and Back. Once both sides play, a line under the fight says who
// is who and the round trip. The signalling server is the page's ?signal=, else the deployment's
// own setting, the "signal" of online.json served beside the page.
(function () {
  'use strict';
  var byId = function (id) { return document.getElementById(id); };
  var Module = window.Module;
  var params = new URLSearchParams(window.location.search);
  var role = params.get('online');
  var kRoom = /^[a-z0-9]{8,40}$/;
  var kCodeLength = 16;  // 36^16: about 82 bits, not guessed in practice

  // The deployment's signalling address, read once; '' where it has none.
  var settings = null;
  function signalAddress() {
    if (params.get('signal')) return Promise.resolve(params.get('signal'));
    if (!settings) {
      settings = fetch('online.json', { cache: 'no-cache' }).then(function (r) {
        if (!r.ok) return '';
        return r.json().then(function (j) { return j && typeof j.signal === 'string' ? j.signal : ''; });
      }).catch(function () { return ''; });
    }
    return settings;
  }

  // Lower-case letters and digits, each equally likely (bytes past the last whole 36 are redrawn).
  function newRoomCode() {
    var alphabet = 'abcdefghijklmnopqrstuvwxyz0123456789';
    var code = '';
    var bytes = new Uint8Array(32);
    while (code.length < kCodeLength) {
      window.crypto.getRandomValues(bytes);
      for (var i = 0; i < bytes.length && code.length < kCodeLength; i++) {
        if (bytes[i] < 252) code += alphabet[bytes[i] % 36];
      }
    }
    return code;
  }

  function pageAddress(query) {
    return window.location.origin + window.location.pathname + query;
  }
  function roomAddress(how, room, signal) {
    return pageAddress('?online=' + how + '&room=' + room + '&signal=' + encodeURIComponent(signal));
  }
  function say(text) {
    var note = byId('online-note');
    if (note) note.textContent = text;
  }
  function go(how, room) {
    return signalAddress().then(function (signal) {
      if (!signal) {
        var text = 'Online play needs a signalling server: this page has none set (online.json, or ?signal=ADDRESS).';
        say(text);
        Module.ragbrawlPage.message(1, text);
        return;
      }
      window.location.assign(roomAddress(how, room, signal));
    });
  }

  // A code typed or pasted: the code itself, or a whole link that carries one.
  function codeFrom(text) {
    text = text.trim();
    var m = /[?&]room=([^&#]+)/.exec(text);
    if (m) text = decodeURIComponent(m[1]);
    return text.toLowerCase();
  }

  Module.ragbrawlOnlineMenu = {
    create: function () { return go('create', newRoomCode()); },
    signal: signalAddress,  // the transport's too
  };

  // Back to this page's own duel (the signalling address kept for the next room).
  function leave() {
    var signal = params.get('signal');
    window.location.assign(pageAddress('?scene=2' + (signal ? '&signal=' + encodeURIComponent(signal) : '')));
  }
  Module.ragbrawlOnlineMenu.leave = leave;
  byId('online-back').addEventListener('click', leave);
  var input = byId('online-join-code');
  // The game's keyboard handlers sit on the window: keys typed here stay here.
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    input.addEventListener(type, function (e) { e.stopPropagation(); });
  });
  byId('online-join').addEventListener('submit', function (e) {
    e.preventDefault();
    var room = codeFrom(input.value);
    if (!kRoom.test(room)) return say('A room code is 8 to 40 letters and digits.');
    if (room === params.get('room')) return say('That is this room\'s own code: give it to the other player.');
    go('join', room);
  });

  if (role !== 'create' && role !== 'join') return;
  var room = params.get('room') || '';
  if (!kRoom.test(room)) return;  // the game says what is wrong with the address
  var link = roomAddress('join', room, params.get('signal') || '');
  byId('online-code').textContent = room;
  byId('online-link').textContent = link;
  byId('online-link').href = link;
  byId('online-title').textContent = role === 'create' ? 'Waiting for the other player' : 'Joining the other player';
  byId('online-share').hidden = role !== 'create';
  byId('online-join').hidden = role !== 'create';

  byId('online-share').addEventListener('click', function () {
    if (typeof navigator.share === 'function') {
      navigator.share({ title: 'Ragbrawl duel', text: 'Fight me in Ragbrawl: room ' + room, url: link })
        .then(function () { say('Link shared.'); }, function () {});
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(function () { say('Link copied: send it to the other player.'); },
        function () { say('Copy the link above and send it to the other player.'); });
    } else {
      say('Copy the link above and send it to the other player.');
    }
  });

  // The waiting screen until both sides play; then the line under the fight.
  var met = false;
  function update() {
    var shown = function (id) { return !byId(id).hidden; };
    var link = Module.ragbrawlOnline ? Module.ragbrawlOnline.status : null;
    var state = null;
    if (Module.ragbrawlQuery) {
      try { state = Module.ragbrawlQuery('state'); } catch (e) { state = null; }
    }
    var online = state && state.online;
    if (online && online.state === 'playing' && online.connected) met = true;
    var covered = shown('loading') || shown('start') || shown('error');
    byId('online').hidden = met || covered;
    byId('online-bar').hidden = !met || covered;
    if (link && link.state === 'failed' && link.error) say('Cannot connect: ' + link.error);
    if (!met || !online) return;
    var names = online.names || ['Player 1', 'Player 2'];
    var me = online.side === 1 ? 1 : 0;
    var text;
    if (online.state === 'won by forfeit') text = names[1 - me] + ' left: you win by forfeit';
    else if (online.state === 'desynced') text = 'The two games went apart: this match stops here';
    else if (!online.connected) text = 'Lost ' + names[1 - me] + ', waiting…';
    else if (online.rematch_asked) text = 'Rematch: waiting for ' + names[1 - me] + '…';
    else text = Math.round(online.round_trip_ms) + ' ms round trip';
    byId('online-you').textContent = 'You: ' + names[me];
    byId('online-you').className = 'side-' + me;
    byId('online-them').textContent = 'vs ' + names[1 - me];
    byId('online-them').className = 'side-' + (1 - me);
    byId('online-rtt').textContent = text;
  }
  setInterval(update, 250);
})();
