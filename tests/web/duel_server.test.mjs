// tools/duel-server.sh on 127.0.0.1: peers meet by room id on the signalling server and trade
// messages through it; the TURN relay allocates only for credentials the server handed out.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import dgram from 'node:dgram';
import { once } from 'node:events';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const kDeadlineMs = 60000;

// Starts the script in its own process group, so the whole group can be stopped at the end.
function startServers() {
  const child = spawn('bash', [join(root, 'tools', 'duel-server.sh')], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const killer = setTimeout(() => process.kill(-child.pid, 'SIGKILL'), kDeadlineMs);
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const lines = createInterface({ input: child.stdout });
  const first = new Promise((resolve, reject) => {
    const got = [];
    lines.on('line', (line) => {
      got.push(line);
      if (got.length === 2) resolve(got);
    });
    child.on('exit', (code) => reject(new Error(`duel-server.sh ended (${code}) before it listened: ${stderr}`)));
  });
  const stop = async () => {
    clearTimeout(killer);
    if (child.exitCode === null) {
      process.kill(-child.pid, 'SIGTERM');
      await once(child, 'exit');
    }
  };
  return { child, first, stop };
}

let servers, signal, turnPort, WebSocket;
before(async () => {
  servers = startServers();
  const [address, turnLine] = await servers.first;
  signal = new URL(address);
  turnPort = Number(/turn:127\.0\.0\.1:(\d+)/.exec(turnLine)[1]);
  WebSocket = createRequire(join(root, 'server', 'duel', 'package.json'))('ws');
});
after(async () => servers?.stop());

// A peer's socket on the signalling server, with its messages queued.
async function connect(id) {
  const ws = new WebSocket(`ws://${signal.host}${signal.pathname}/peerjs?key=ragbrawl&id=${id}&token=${crypto.randomUUID()}`);
  const queue = [];
  const waiters = [];
  ws.on('message', (data) => {
    const message = JSON.parse(String(data));
    const waiter = waiters.shift();
    if (waiter) waiter(message);
    else queue.push(message);
  });
  const closed = once(ws, 'close');
  const next = () =>
    queue.length > 0
      ? Promise.resolve(queue.shift())
      : Promise.race([new Promise((resolve) => waiters.push(resolve)), closed.then(([code]) => ({ closed: code }))]);
  await Promise.race([once(ws, 'open'), closed]);
  return { ws, next, closed };
}

test('the signalling address comes first, and two peers of a room trade messages through it', async () => {
  assert.equal(signal.protocol, 'http:');
  assert.equal(signal.hostname, '127.0.0.1');
  const code = crypto.randomBytes(10).toString('hex');
  const host = await connect(`rb-${code}`);
  const guest = await connect(`rb-${code}-guest`);
  try {
    assert.equal((await host.next()).type, 'OPEN');
    assert.equal((await guest.next()).type, 'OPEN');
    host.ws.send(JSON.stringify({ type: 'OFFER', dst: `rb-${code}-guest`, payload: { sdp: 'x' } }));
    const offer = await guest.next();
    assert.equal(offer.type, 'OFFER');
    assert.equal(offer.src, `rb-${code}`, 'the server names the sender, not the sender itself');
    assert.deepEqual(offer.payload, { sdp: 'x' });

    // A second socket cannot take a room's id while its host holds it.
    const thief = await connect(`rb-${code}`);
    assert.equal((await thief.next()).type, 'ID-TAKEN');
  } finally {
    host.ws.close();
    guest.ws.close();
  }
});

test('ids outside the room shape are turned away, as are rooms of bad shape asking for the relay', async () => {
  for (const id of ['admin', 'rb-SHOUT1234', 'rb-ab', `rb-${'a'.repeat(41)}`]) {
    const peer = await connect(id);
    let message = await peer.next();
    if (message.type === 'OPEN') message = await peer.next();
    assert.equal(message.closed, 1008, `id ${id}`);
  }
  for (const room of ['', 'short', '../../etc', 'UPPERCASE1']) {
    const res = await fetch(`${signal.href}/turn?room=${encodeURIComponent(room)}`);
    assert.equal(res.status, 400, `room '${room}'`);
  }
});

// --- STUN/TURN (RFC 5389/5766) just far enough to ask coturn for an allocation.
const kMagic = 0x2112a442;
function stun(type, attributes, integrityKey) {
  const body = [];
  for (const [attr, value] of attributes) {
    const head = Buffer.alloc(4);
    head.writeUInt16BE(attr, 0);
    head.writeUInt16BE(value.length, 2);
    body.push(head, value, Buffer.alloc((4 - (value.length % 4)) % 4));
  }
  let payload = Buffer.concat(body);
  const header = Buffer.alloc(20);
  header.writeUInt16BE(type, 0);
  header.writeUInt32BE(kMagic, 4);
  crypto.randomBytes(12).copy(header, 8);
  if (integrityKey) {
    header.writeUInt16BE(payload.length + 24, 2);
    const mac = crypto.createHmac('sha1', integrityKey).update(Buffer.concat([header, payload])).digest();
    const head = Buffer.alloc(4);
    head.writeUInt16BE(0x0008, 0);
    head.writeUInt16BE(20, 2);
    payload = Buffer.concat([payload, head, mac]);
  }
  header.writeUInt16BE(payload.length, 2);
  return Buffer.concat([header, payload]);
}
function parse(message) {
  const attrs = new Map();
  for (let at = 20; at + 4 <= message.length; ) {
    const kind = message.readUInt16BE(at);
    const length = message.readUInt16BE(at + 2);
    attrs.set(kind, message.subarray(at + 4, at + 4 + length));
    at += 4 + length + ((4 - (length % 4)) % 4);
  }
  const error = attrs.get(0x0009);
  return { type: message.readUInt16BE(0), attrs, error: error ? error[2] * 100 + error[3] : 0 };
}
async function ask(socket, message) {
  socket.send(message, turnPort, '127.0.0.1');
  const [reply] = await Promise.race([
    once(socket, 'message'),
    new Promise((_, reject) => setTimeout(() => reject(new Error('no answer from the relay in 5 s')), 5000)),
  ]);
  return parse(reply);
}
const udpTransport = Buffer.from([17, 0, 0, 0]);

test('the relay answers, and allocates only with credentials from the signalling server', async () => {
  const socket = dgram.createSocket('udp4');
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  try {
    assert.equal((await ask(socket, stun(0x0001, []))).type, 0x0101, 'binding success');

    const refused = await ask(socket, stun(0x0003, [[0x0019, udpTransport]]));
    assert.equal(refused.type, 0x0113);
    assert.equal(refused.error, 401, 'no allocation without credentials');
    const realm = refused.attrs.get(0x0014);
    const nonce = refused.attrs.get(0x0015);

    const room = crypto.randomBytes(8).toString('hex');
    const { iceServers } = await (await fetch(`${signal.href}/turn?room=${room}`)).json();
    const [{ username, credential, urls }] = iceServers;
    assert.deepEqual(urls, [`turn:127.0.0.1:${turnPort}?transport=udp`]);
    assert.match(username, new RegExp(`^\\d+:${room}$`));
    const allocate = (password) => {
      const key = crypto.createHash('md5').update(`${username}:${realm}:${password}`).digest();
      const attrs = [[0x0019, udpTransport], [0x0006, Buffer.from(username)], [0x0014, realm], [0x0015, nonce]];
      return ask(socket, stun(0x0003, attrs, key));
    };
    const forged = await allocate(`${credential.slice(0, -2)}AA`);
    assert.equal(forged.error, 401, 'a forged password is refused');
    const granted = await allocate(credential);
    assert.equal(granted.type, 0x0103, `allocation granted (error ${granted.error})`);
  } finally {
    socket.close();
  }
});

test('bad options are named, with the usage', async () => {
  for (const [args, text] of [
    [['--port', 'x'], "a port must be 0..65535, not 'x'"],
    [['--frobnicate'], "unknown option '--frobnicate'"],
    [['--host'], '--host needs a value'],
  ]) {
    const child = spawn('bash', [join(root, 'tools', 'duel-server.sh'), ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
    const killer = setTimeout(() => child.kill('SIGKILL'), kDeadlineMs);
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const [code] = await once(child, 'exit');
    clearTimeout(killer);
    assert.equal(code, 2, args.join(' '));
    assert.match(stderr, new RegExp(text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    assert.match(stderr, /usage: tools\/duel-server\.sh/);
  }
});
