// The online duel's transport in the page: with ?online=create|join&room=CODE (and the signalling
// address: ?signal=ADDRESS, else the deployment's online.json, web/ragbrawl-online-menu.js) the
// page meets the other side through the signalling server (the PeerJS client, served with the
// page), opens an unordered data channel without retransmits beside PeerJS's own, hands what
// arrives to the game's session and sends what the session gives it (src/main/web_online.js).
// The game checks the role and the room itself and says what is wrong; this file only connects.
// For tests and measuring, a seeded fault layer may sit between the channel and the session, on
// what arrives: ?net_seed=N&net_delay=MIN-MAX (ms)&net_loss=P (0..1)&net_cut=FROM-TO (seconds
// after the channel opened, nothing gets through).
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
    openedMs: null,  // when the channel first opened
    meetings: 0,     // times the channel opened: more than 1 after meeting again
    losses: 0,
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
    // Breaks this side's connection as a lost network would (for tests).
    drop: function () { if (conn) conn.close(); },
    // Packets before the channel opens are dropped: the session sends again until it is heard.
    // Any bytes go as they are: the tests put bytes that are no message on the channel this way.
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

  function pass(bytes) {
    if (game) Module.ccall('ragbrawl_online_receive', null, ['number', 'array', 'number'], [game, bytes, bytes.length]);
  }

  // The fault layer's settings; a bad one is said and the layer left off.
  function faultLayer() {
    if (!params.has('net_seed')) return null;
    var range = function (name, fallback) {
      var text = params.get(name);
      if (text === null) return fallback;
      var m = /^(\d+(?:\.\d+)?)-(\d+(?:\.\d+)?)$/.exec(text);
      if (!m || +m[1] > +m[2]) throw new Error(name + ' must be MIN-MAX, got "' + text + '"');
      return [+m[1], +m[2]];
    };
    var seed = Number(params.get('net_seed'));
    var loss = params.has('net_loss') ? Number(params.get('net_loss')) : 0;
    if (!Number.isInteger(seed) || seed < 0) throw new Error('net_seed must be a whole number, got "' + params.get('net_seed') + '"');
    if (!(loss >= 0 && loss <= 1)) throw new Error('net_loss must be 0..1, got "' + params.get('net_loss') + '"');
    // mulberry32: small, seeded, the same sequence in every browser.
    var state = seed >>> 0;
    var random = function () {
      state = (state + 0x6d2b79f5) >>> 0;
      var t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    return { random: random, delay: range('net_delay', [0, 0]), loss: loss, cut: range('net_cut', null), lost: 0 };
  }
  var faults = null;
  try {
    faults = faultLayer();
  } catch (e) {
    fail(e.message);
    return;
  }
  status.faults = faults ? { lost: 0 } : null;

  // Each packet lost, or delivered after its own delay (jitter: anywhere in the range, now and
  // then a spike past it), so packets overtake each other as on a real path.
  function throughFaults(bytes) {
    var since = status.openedMs === null ? 0 : (performance.now() - status.openedMs) / 1000;
    if ((faults.cut && since >= faults.cut[0] && since < faults.cut[1]) || faults.random() < faults.loss) {
      status.faults.lost++;
      return;
    }
    var delay = faults.delay[0] + (faults.delay[1] - faults.delay[0]) * faults.random();
    if (faults.random() < 0.02) delay += 80;
    setTimeout(function () { pass(bytes); }, delay);
  }

  function deliver(e) {
    if (!(e.data instanceof ArrayBuffer) || e.data.byteLength === 0 || e.data.byteLength > kMaxPacket || !game) {
      status.dropped++;
      return;
    }
    var bytes = new Uint8Array(e.data);
    status.packetsReceived++;
    status.bytesReceived += bytes.length;
    if (faults) throughFaults(bytes);
    else pass(bytes);
  }

  // Both sides add the same pre-agreed channel once PeerJS's connection is up. A newer
  // connection (the guest calling again after a loss) replaces the one before.
  var conn = null;
  var lostAt = null;
  var meetAgain = null;  // the guest's: calls the host again (set once signalling is up)
  function attach(c) {
    c.on('open', function () {
      if (conn && conn !== c) conn.close();
      conn = c;
      if (channel) {
        channel.onclose = null;
        channel.close();
      }
      var ch = channel = c.peerConnection.createDataChannel('inputs',
        { negotiated: true, id: kChannelId, ordered: false, maxRetransmits: 0 });
      ch.binaryType = 'arraybuffer';
      ch.onmessage = deliver;
      ch.onopen = function () {
        if (ch !== channel) return;
        status.state = 'connected';
        status.meetings++;
        lostAt = null;
        if (status.openedMs === null) status.openedMs = performance.now();
      };
      ch.onclose = function () { if (ch === channel) lost(); };
    });
    c.on('close', function () { if (c === conn) lost(); });
    c.on('error', function (e) { console.warn('online: ' + (e && e.message ? e.message : e)); });
  }

  // The channel went (the network changed, the other side's connection broke): the guest calls
  // the host again until they meet, for as long as the session waits for a silent peer (after
  // that the other side has won by forfeit); the host takes the guest's new call.
  var kMeetAgainMs = 10000;
  function lost() {
    if (status.state !== 'connected') return;
    status.state = 'lost';
    status.losses++;
    lostAt = performance.now();
    if (meetAgain) meetAgain();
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
    var retry = null, calling = null;
    function callHost() {
      retry = null;
      if (status.state === 'connected') return;
      if (calling && calling !== conn) calling.close();  // an earlier call that never opened
      calling = peer.connect(hostId, { serialization: 'raw', reliable: false });
      attach(calling);
    }
    if (role === 'join') {
      meetAgain = function () {
        if (status.state === 'connected' || lostAt === null) return;
        if (performance.now() - lostAt > kMeetAgainMs) {
          status.state = 'closed';
          return;
        }
        if (!peer.disconnected) callHost();
        setTimeout(meetAgain, 1500);
      };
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

  Module.ragbrawlOnlineMenu.signal().then(function (address) {
    var signal;
    try {
      signal = new URL(address);
      if (signal.protocol !== 'http:' && signal.protocol !== 'https:') throw new Error();
    } catch (e) {
      throw new Error('signal must be the signalling server\'s http(s) address (?signal= or online.json), got "' + address + '"');
    }
    var base = signal.href.replace(/\/$/, '');
    return Promise.all([
      loadClient(),
      fetch(base + '/turn?room=' + room).then(function (r) {
        if (!r.ok) throw new Error('the signalling server refused the room (' + r.status + ')');
        return r.json();
      }),
    ]).then(function (got) {
      var ice = got[1] && Array.isArray(got[1].iceServers) ? got[1].iceServers : [];
      connect(signal, ice);
    });
  }).catch(function (e) { fail(e && e.message ? e.message : String(e)); });
})();
