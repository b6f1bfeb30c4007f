// The online duel's transport in the page: with ?online=create|join&room=CODE&signal=ADDRESS the
// page meets the other side through the signalling server (the PeerJS client, served with the
// page), opens an unordered data channel without retransmits beside PeerJS's own, hands what
// arrives to the game's session and sends what the session gives it (src/main/web_online.js).
// The game checks the role and the room itself and says what is wrong; this file only connects.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var role = params.get('online');
  var room = params.get('room') || '';
  if (role !== 'create' && role !== 'join') return;
  if (!/^[a-z0-9]{8,40}$/.test(room)) return;

  var kMaxPacket = 1024;       // the session's largest message is far smaller
  var kChannelId = 100;        // the inputs' channel, agreed on both sides (no renegotiation)
  var hostId = 'rb-' + room;
  var guestId = hostId + '-guest';

  // What the tests and the page read: the link's state and its traffic.
  var status = {
    role: role,
    state: 'starting',
    error: null,
    packetsSent: 0,
    packetsReceived: 0,
    bytesSent: 0,
    bytesReceived: 0,
    dropped: 0,
    openedMs: null,
  };
  var game = null;
  var channel = null;
  var Module = window.Module;
  var started = Module.ragbrawlStarted;
  Module.ragbrawlStarted = function (handle) {
    game = handle;
    started(handle);
  };

  function fail(text) {
    status.state = 'failed';
    status.error = text;
    console.warn('online: ' + text);
    Module.ragbrawlPage.message(1, 'The online duel cannot connect: ' + text);
  }

  Module.ragbrawlOnline = {
    status: status,
    // Packets before the channel opens are dropped: the session sends again until it is heard.
    send: function (bytes) {
      if (!channel || channel.readyState !== 'open') return;
      try {
        channel.send(bytes);
        status.packetsSent++;
        status.bytesSent += bytes.length;
      } catch (e) {
        status.dropped++;  // a full send buffer: the session's next packet repeats what counts
      }
    },
  };

  function deliver(e) {
    if (!(e.data instanceof ArrayBuffer) || e.data.byteLength === 0 || e.data.byteLength > kMaxPacket || !game) {
      status.dropped++;
      return;
    }
    var bytes = new Uint8Array(e.data);
    status.packetsReceived++;
    status.bytesReceived += bytes.length;
    Module.ccall('ragbrawl_online_receive', null, ['number', 'array', 'number'], [game, bytes, bytes.length]);
  }

  // Both sides add the same pre-agreed channel once PeerJS's connection is up.
  function attach(conn) {
    conn.on('open', function () {
      if (channel) channel.close();
      channel = conn.peerConnection.createDataChannel('inputs',
        { negotiated: true, id: kChannelId, ordered: false, maxRetransmits: 0 });
      channel.binaryType = 'arraybuffer';
      channel.onmessage = deliver;
      channel.onopen = function () {
        status.state = 'connected';
        status.openedMs = performance.now();
      };
      channel.onclose = function () { status.state = 'closed'; };
    });
    conn.on('error', function (e) { console.warn('online: ' + (e && e.message ? e.message : e)); });
  }

  function loadClient() {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = 'peerjs.min.js';
      s.onload = resolve;
      s.onerror = function () { reject(new Error('peerjs.min.js could not be downloaded')); };
      document.head.appendChild(s);
    });
  }

  function connect(signal, iceServers) {
    var secure = signal.protocol === 'https:';
    var peer = new window.peerjs.Peer(role === 'create' ? hostId : guestId, {
      host: signal.hostname,
      port: Number(signal.port) || (secure ? 443 : 80),
      path: signal.pathname,
      secure: secure,
      key: 'ragbrawl',
      config: { iceServers: iceServers },
      debug: 0,
    });
    status.state = 'signalling';
    var retry = null;
    function callHost() {
      retry = null;
      if (status.state === 'connected') return;
      attach(peer.connect(hostId, { serialization: 'raw', reliable: false }));
    }
    peer.on('open', function () {
      status.state = 'waiting';
      if (role === 'join') callHost();
    });
    // Only the room's guest is let in.
    peer.on('connection', function (conn) {
      if (role !== 'create' || conn.peer !== guestId) {
        conn.close();
        return;
      }
      attach(conn);
    });
    peer.on('error', function (e) {
      // The host has not come yet: ask again.
      if (e.type === 'peer-unavailable' && role === 'join') {
        if (!retry) retry = setTimeout(callHost, 1000);
        return;
      }
      if (e.type === 'unavailable-id') return fail('this room already has a ' + (role === 'create' ? 'host' : 'guest'));
      if (status.state !== 'connected') fail(e.type + ': ' + e.message);
    });
    // The signalling server is needed again only to meet anew.
    peer.on('disconnected', function () { if (!peer.destroyed) peer.reconnect(); });
  }

  var signal;
  try {
    signal = new URL(params.get('signal') || '');
    if (signal.protocol !== 'http:' && signal.protocol !== 'https:') throw new Error();
  } catch (e) {
    fail('signal must be the signalling server\'s http(s) address, got "' + (params.get('signal') || '') + '"');
    return;
  }
  var base = signal.href.replace(/\/$/, '');
  Promise.all([
    loadClient(),
    fetch(base + '/turn?room=' + room).then(function (r) {
      if (!r.ok) throw new Error('the signalling server refused the room (' + r.status + ')');
      return r.json();
    }),
  ]).then(function (got) {
    var ice = got[1] && Array.isArray(got[1].iceServers) ? got[1].iceServers : [];
    connect(signal, ice);
  }).catch(function (e) { fail(e && e.message ? e.message : String(e)); });
})();
