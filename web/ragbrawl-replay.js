// Replays on the page: "Share replay" hands the run to the system's share sheet (a download where
// the browser has none); a replay opens from the file picker, a file dropped on the page or
// ?replay=URL, plays under a "Replay" label, and "Back to the game" returns to the player's own
// game. A file opened while the game runs is kept in this tab's session storage and the page
// reloads into it (saved progress is already stored); the replay never touches saved progress.
'use strict';
(function () {
  var kStash = 'ragbrawl/replay-open';
  var kMaxBytes = 4 << 20;  // bigger than any real replay: hours of play are a few hundred KB
  var module = window.Module;
  if (!module) return;

  // What tests and tools read: the mode, the last share, the last message.
  var status = window.ragbrawlReplayStatus = { mode: 'none', frame: 0, frames: 0, ended: false, shared: null, refused: null };
  var opened = module.ragbrawlReplay = { state: 'none' };

  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text);
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  function ready(bytes, name) {
    opened.state = 'ready';
    opened.bytes = bytes;
    opened.name = name;
    status.mode = 'replay';
  }
  function failed(text) {
    opened.state = 'failed';
    opened.error = text;
  }

  // The address without ?replay=: where "Back to the game" goes.
  function gameAddress() {
    var url = new URL(window.location.href);
    url.searchParams.delete('replay');
    return url.toString();
  }

  function openFromStash() {
    var stashed = null;
    try {
      stashed = JSON.parse(window.sessionStorage.getItem(kStash) || 'null');
    } catch (e) {
      stashed = null;
    }
    if (!stashed || typeof stashed.data !== 'string') return false;
    try {
      ready(fromBase64(stashed.data), String(stashed.name || 'replay'));
    } catch (e) {
      failed(String(stashed.name || 'replay') + ': the file could not be read back');
    }
    return true;
  }

  function openFromAddress() {
    var param = new URLSearchParams(window.location.search).get('replay');
    if (param === null) return;
    var url;
    try {
      url = new URL(param, window.location.href);
    } catch (e) {
      return failed('"' + param + '" is not an address');
    }
    if (url.protocol !== 'https:' && url.protocol !== 'http:') return failed(param + ': only http and https addresses open');
    var name = decodeURIComponent(url.pathname.split('/').pop() || url.host);
    opened.state = 'loading';
    // Another site's file opens where that site allows it (CORS); no cookies go to it.
    fetch(url.toString(), { credentials: 'same-origin', mode: 'cors' }).then(function (response) {
      if (!response.ok) throw new Error(name + ': the server answered ' + response.status + ' ' + response.statusText);
      var length = Number(response.headers.get('content-length'));
      if (length > kMaxBytes) throw new Error(name + ': ' + length + ' bytes is too big for a replay');
      return response.arrayBuffer();
    }).then(function (buffer) {
      if (buffer.byteLength > kMaxBytes) throw new Error(name + ': ' + buffer.byteLength + ' bytes is too big for a replay');
      ready(new Uint8Array(buffer), name);
    }).catch(function (e) {
      var text = e && e.message ? e.message : String(e);
      // A refused or failed fetch says only "Failed to fetch": say what it means here.
      failed(/fetch|network/i.test(text) && !/: /.test(text)
        ? name + ': could not be downloaded (no connection, or its site does not share it with this one)'
        : text);
    });
  }

  // A file the player picked or dropped: the page reloads into it.
  function openFile(file) {
    if (!file) return;
    if (file.size > kMaxBytes) return refused('This replay cannot be played: ' + file.name + ': ' + file.size + ' bytes is too big for a replay');
    file.arrayBuffer().then(function (buffer) {
      try {
        window.sessionStorage.setItem(kStash, JSON.stringify({ name: file.name, data: toBase64(new Uint8Array(buffer)) }));
      } catch (e) {
        return refused('This replay cannot be opened: this browser would not keep it for the tab (' + e.name + ')');
      }
      window.location.replace(gameAddress());
    }, function () {
      refused('This replay cannot be played: ' + file.name + ' could not be read');
    });
  }

  function backToTheGame() {
    try {
      window.sessionStorage.removeItem(kStash);
    } catch (e) {
      // Nothing kept: nothing to forget.
    }
    window.location.replace(gameAddress());
  }

  // -- the page's parts: the Replay label, the picker, the drop

  var bar = document.createElement('div');
  bar.id = 'replay-bar';
  bar.hidden = true;
  bar.setAttribute('role', 'status');
  var label = document.createElement('span');
  label.id = 'replay-label';
  label.textContent = 'Replay';
  var back = document.createElement('button');
  back.id = 'replay-back';
  back.type = 'button';
  back.textContent = 'Back to the game';
  back.addEventListener('click', backToTheGame);
  bar.appendChild(label);
  bar.appendChild(back);

  var picker = document.createElement('input');
  picker.type = 'file';
  picker.accept = '.rbr,.json,application/octet-stream,application/json';
  picker.hidden = true;
  picker.id = 'replay-file';
  picker.addEventListener('change', function () { openFile(picker.files && picker.files[0]); });
  var open = document.createElement('button');
  open.id = 'replay-open';
  open.type = 'button';
  open.textContent = 'Open a replay…';
  open.hidden = true;
  open.addEventListener('click', function () { picker.click(); });

  document.body.appendChild(bar);
  document.body.appendChild(open);
  document.body.appendChild(picker);

  function refused(text) {
    status.refused = text;
    status.mode = 'none';
    bar.hidden = true;
    try {
      window.sessionStorage.removeItem(kStash);
    } catch (e) {
      // Nothing kept.
    }
    if (module.ragbrawlPage) module.ragbrawlPage.message(1, text);
    else console.warn(text);
  }

  function clock(frames) {
    var s = Math.floor(frames / 60);
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }

  module.ragbrawlReplayPage = {
    share: function (bytes) {
      var stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 13);
      var file = new File([bytes], 'ragbrawl-replay-' + stamp + '.rbr', { type: 'application/octet-stream' });
      var download = function () {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(file);
        a.download = file.name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
        status.shared = { name: file.name, size: file.size, via: 'download' };
      };
      if (navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
        navigator.share({ files: [file], title: 'Ragbrawl replay' }).then(function () {
          status.shared = { name: file.name, size: file.size, via: 'share' };
        }, function (e) {
          // The player closed the sheet: that is their answer. Anything else: the download.
          if (!e || e.name !== 'AbortError') download();
        });
      } else {
        download();
      }
    },
    progress: function (frame, frames, ended) {
      status.frame = frame;
      status.frames = frames;
      status.ended = ended;
      bar.hidden = false;
      label.textContent = ended ? 'Replay – ended' : 'Replay ' + clock(frame) + ' / ' + clock(frames);
    },
    refused: refused,
  };

  // The picker is offered where no fight runs: on the pause overlay and the game-over card; never
  // in an online duel, whose page has its own screens.
  var online = new URLSearchParams(window.location.search).has('online');
  setInterval(function () {
    if (status.mode === 'replay' || online || !module.ragbrawlQuery) return;
    var calm = false;
    try {
      var pause = module.ragbrawlQuery('object:pause/panel');
      var over = module.ragbrawlQuery('object:game_over/panel');
      calm = !!((pause && pause.active) || (over && over.active));
    } catch (e) {
      calm = false;
    }
    open.hidden = !calm;
  }, 250);

  document.addEventListener('dragover', function (e) {
    if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) e.preventDefault();
  });
  document.addEventListener('drop', function (e) {
    if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });

  if (!openFromStash()) openFromAddress();
  if (status.mode === 'replay' || opened.state === 'loading') bar.hidden = false;
})();
