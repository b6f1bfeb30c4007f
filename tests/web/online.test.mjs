// The online duel between two pages: tools/duel-server.sh on 127.0.0.1 introduces them, a data
// channel links them through the page's seeded fault layer (50-150 ms each way with jitter, 5 %
// loss, a 3 s drop-out), and with the autopilot on both sides the confirmed frames of both carry
// equal state hashes.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import { once } from 'node:events';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { browser, openGame, phone, query, root, server, sleep, useBrowser, waitState } from './harness.mjs';

useBrowser();

const kServerDeadlineMs = 240000;
const kCut = [12, 15];  // seconds after the channel opened: nothing gets through either way

// The signalling server and relay in their own process group, stopped as a whole at the end.
let duel, signal;
before(async () => {
  const child = spawn('bash', [join(root, 'tools', 'duel-server.sh')], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const killer = setTimeout(() => process.kill(-child.pid, 'SIGKILL'), kServerDeadlineMs);
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const [line] = await Promise.race([
    once(createInterface({ input: child.stdout }), 'line'),
    once(child, 'exit').then(([code]) => { throw new Error(`duel-server.sh ended (${code}): ${stderr}`); }),
  ]);
  signal = line;
  duel = {
    async stop() {
      clearTimeout(killer);
      if (child.exitCode === null) {
        process.kill(-child.pid, 'SIGTERM');
        await once(child, 'exit');
      }
    },
  };
});
after(async () => duel?.stop());

// Every hash a side confirmed, by frame, read while the match runs.
function recordHashes(hashes, state) {
  const c = state.confirmed;
  if (c && c.hash_frame >= 0) hashes.set(c.hash_frame, c.hash);
}

test('two pages play the duel online over a bad path by themselves and agree on every confirmed hash', async (t) => {
  const room = crypto.randomBytes(10).toString('hex');
  const address = (role, seed) => `?online=${role}&room=${room}&signal=${encodeURIComponent(signal)}&autopilot=1` +
    `&net_seed=${seed}&net_delay=50-150&net_loss=0.05&net_cut=${kCut[0]}-${kCut[1]}`;
  const host = await openGame(browser, server, { device: phone, query: address('create', 26) });
  const guest = await openGame(browser, server, { device: phone, query: address('join', 7919) });
  try {
    const sides = [host, guest];
    const playing = (s) => s.online && s.online.state === 'playing' && s.online.connected;
    for (const side of sides) await waitState(side.page, playing, 'the online match to start', 30000);
    const startedAt = Date.now();
    const first = await Promise.all(sides.map((s) => query(s.page, 'state')));
    const firstLink = await Promise.all(sides.map((s) => s.page.evaluate(() => ({ ...window.Module.ragbrawlOnline.status }))));

    // 20 s of confirmed game time on both sides (the pages may run slower than real time).
    const hashes = [new Map(), new Map()];
    let states = first;
    let lostContact = false, backAfter = false;
    const openedMs = await host.page.evaluate(() => window.Module.ragbrawlOnline.status.openedMs);
    const end = Date.now() + 150000;
    while (Date.now() < end) {
      states = await Promise.all(sides.map((s) => query(s.page, 'state')));
      states.forEach((s, i) => recordHashes(hashes[i], s));
      const since = (await host.page.evaluate(() => performance.now()) - openedMs) / 1000;
      if (since > kCut[0] + 1.2 && since < kCut[1]) lostContact ||= states.every((s) => !s.online.connected);
      if (since > kCut[1] + 1.5) backAfter ||= states.every((s) => s.online.connected);
      if (backAfter && states.every((s) => s.confirmed.frame >= first[0].confirmed.frame + 1200)) break;
      await sleep(250);
    }
    const seconds = (Date.now() - startedAt) / 1000;
    const link = await Promise.all(sides.map((s) => s.page.evaluate(() => ({ ...window.Module.ragbrawlOnline.status }))));

    for (const [i, s] of states.entries()) {
      const name = i === 0 ? 'host' : 'guest';
      assert.ok(s.confirmed.frame >= first[0].confirmed.frame + 1200, `${name} confirmed only up to ${s.confirmed.frame}`);
      assert.equal(s.online.state, 'playing', `${name}: ${JSON.stringify(s.online)}`);
      assert.equal(s.online.hash_mismatches, 0, name);
      assert.equal(s.online.messages_refused, 0, name);
      assert.ok(s.online.hashes_compared >= 15, `${name} compared ${s.online.hashes_compared} hashes`);
      assert.ok(s.online.input_delay === 1 || s.online.input_delay === 2, `${name} delay ${s.online.input_delay}`);
      assert.ok(s.online.round_trip_ms > 100 && s.online.round_trip_ms < 1500, `${name} round trip ${s.online.round_trip_ms}`);
      assert.ok(s.online.rollbacks > 0, `${name}: late inputs never differed from the prediction`);
      assert.equal(s.scene, '2', 'both sides play the duel');
      const l = link[i], l0 = firstLink[i];
      t.diagnostic(`${name}: round trip ${s.online.round_trip_ms.toFixed(1)} ms, input delay ${s.online.input_delay}, ` +
        `${((s.online.rollbacks - first[i].online.rollbacks) / seconds).toFixed(1)} rollbacks/s, ` +
        `${((s.online.frames_resimulated - first[i].online.frames_resimulated) / seconds).toFixed(1)} frames resimulated/s, ` +
        `${((l.bytesSent - l0.bytesSent) / seconds).toFixed(0)} B/s sent, ` +
        `${((s.confirmed.frame - first[i].confirmed.frame) / seconds).toFixed(1)} confirmed frames/s, ` +
        `${s.online.waits} waits, ${l.faults.lost} packets lost`);
    }
    assert.ok(lostContact, 'the drop-out went unnoticed');
    assert.ok(backAfter, 'the sides did not resume after the drop-out');
    let common = 0;
    for (const [frame, hash] of hashes[0]) {
      if (!hashes[1].has(frame)) continue;
      common++;
      assert.equal(hash, hashes[1].get(frame), `the sides went apart by frame ${frame}`);
    }
    assert.ok(common >= 10, `only ${common} hashed frames seen on both sides`);
    for (const side of sides) assert.deepEqual(side.problems, []);
  } finally {
    await host.ctx.close();
    await guest.ctx.close();
  }
});
