// Signalling for the online duel: the PeerJS server (peers find each other by id and trade
// WebRTC offers through it), and short-lived credentials for the TURN relay, in the TURN REST
// form coturn checks with its shared secret (`use-auth-secret`).
//   node server.mjs --host H --port P [--turn URL]...   (secret in RAGBRAWL_TURN_SECRET)
// Prints the signalling address on its first line once it listens.
import crypto from 'node:crypto';
import http from 'node:http';
import { parseArgs } from 'node:util';
import express from 'express';
import { ExpressPeerServer } from 'peer';

const usage = 'usage: node server.mjs --host HOST --port PORT [--turn turn:HOST:PORT]... [--ttl SECONDS]';

function fail(message) {
  process.stderr.write(`duel-server: ${message}\n${usage}\n`);
  process.exit(2);
}

let options;
try {
  options = parseArgs({
    options: {
      host: { type: 'string', default: '127.0.0.1' },
      port: { type: 'string', default: '0' },
      turn: { type: 'string', multiple: true, default: [] },
      ttl: { type: 'string', default: '3600' },
      'max-peers': { type: 'string', default: '2000' },
    },
  }).values;
} catch (e) {
  fail(e.message);
}

function whole(name, text, lo, hi) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < lo || n > hi) fail(`--${name} must be a whole number in ${lo}..${hi}, not '${text}'`);
  return n;
}
const port = whole('port', options.port, 0, 65535);
const ttl = whole('ttl', options.ttl, 60, 86400);
const maxPeers = whole('max-peers', options['max-peers'], 2, 1000000);
const secret = process.env.RAGBRAWL_TURN_SECRET ?? '';
if (options.turn.length > 0 && secret.length < 16) fail('RAGBRAWL_TURN_SECRET must hold the relay\'s secret (16 characters or more)');

// A room's code is the host's peer id after this prefix; codes are made by the page from 16
// random bytes, so only these shapes are taken (and nothing else can be registered).
const kRoomId = /^rb-[a-z0-9]{8,40}(-guest)?$/;

const app = express();
app.disable('x-powered-by');
const server = http.createServer(app);
const peers = ExpressPeerServer(server, {
  path: '/',
  key: 'ragbrawl',
  allow_discovery: false, // no listing of peers: a room is found only by its code
  concurrent_limit: maxPeers,
  generateClientId: () => `rb-${crypto.randomBytes(16).toString('hex')}`,
});
app.use('/duel', (req, res, next) => {
  // The WebSocket upgrade does not pass through here; plain requests do (id, turn).
  res.set('Access-Control-Allow-Origin', '*');
  next();
});

// Credentials for one room, valid `ttl` seconds: username "expiry:room", password the
// HMAC-SHA1 of the username under the relay's secret, as coturn computes it.
app.get('/duel/turn', (req, res) => {
  const room = String(req.query.room ?? '');
  if (!kRoomId.test(`rb-${room}`)) {
    res.status(400).json({ error: 'room must be 8 to 40 lower-case letters and digits' });
    return;
  }
  if (options.turn.length === 0) {
    res.json({ iceServers: [] });
    return;
  }
  const username = `${Math.floor(Date.now() / 1000) + ttl}:${room}`;
  const credential = crypto.createHmac('sha1', secret).update(username).digest('base64');
  res.set('Cache-Control', 'no-store');
  res.json({ iceServers: [{ urls: options.turn, username, credential }], ttl });
});
app.use('/duel', peers);

peers.on('connection', (client) => {
  if (!kRoomId.test(client.getId())) client.getSocket()?.close(1008, 'bad peer id');
});

server.on('error', (e) => {
  process.stderr.write(`duel-server: cannot listen on ${options.host}:${port}: ${e.message}\n`);
  process.exit(1);
});
server.listen(port, options.host, () => {
  const address = server.address();
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  process.stdout.write(`http://${host}:${address.port}/duel\n`);
});

for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
