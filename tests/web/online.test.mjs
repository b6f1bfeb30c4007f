// The online duel between two pages: tools/duel-server.sh on 127.0.0.1 introduces them. Two
// players get into a match by taps alone ("Play online", the waiting screen's code and link, Share,
// the other player's link or typed code); and a data channel links them through the page's seeded
// fault layer (50-150 ms each way with jitter, 5 % loss, a 3 s drop-out), and with the autopilot on
// both sides the confirmed frames of both carry equal state hashes; bytes on the channel that are
// no message are dropped and counted, and the match goes on.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import { once } from 'node:events';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { Touch, browser, openGame, phone, query, root, server, sleep, tapUi, useBrowser, waitQuery, waitStarted, waitState } from './harness.mjs';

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

const kMinText = 12, kMinTarget = 44;  // CSS px, as the phone layout asks

// A page's texts and touch targets on the waiting screen or the line under the fight that are too
// small, one line each.
async function tooSmall(page, texts, targets) {
  return page.evaluate(([texts, targets, minText, minTarget]) => {
    const out = [];
    for (const sel of texts) {
      const e = document.querySelector(sel);
      const px = parseFloat(getComputedStyle(e).fontSize);
      if (px < minText) out.push(`${sel}: text ${px} px`);
    }
    for (const sel of targets) {
      const r = document.querySelector(sel).getBoundingClientRect();
      if (r.width < minTarget || r.height < minTarget) out.push(`${sel}: target ${r.width} x ${r.height} px`);
    }
    return out;
  }, [texts, targets, kMinText, kMinTarget]);
}

// "Play online" on the duel's screen, tapped: the page reloads as the room's host and its start
// screen is tapped too; back comes the waiting screen's code and link.
async function playOnline(side) {
  await waitQuery(side.page, 'ui:hud/online', (r) => r && r.button, 'the duel\'s "Play online" button');
  await tapUi(side.page, await Touch.of(side.page), 'hud/online');
  await side.page.waitForURL(/[?&]online=create&/, { timeout: 30000 });
  await waitStarted(side.page);
  await side.page.waitForSelector('#online-code', { state: 'visible', timeout: 30000 });
  return { code: await side.page.textContent('#online-code'), link: await side.page.getAttribute('#online-link', 'href') };
}

test('two players get into an online match by taps alone: the shared link, or the code typed in', async (t) => {
  const cases = [
    // The guest opens the link the host shared through the phone's share sheet.
    { name: 'the link', guestJoins: 'link', share: 'sheet' },
    // The host's browser has no share sheet: the link goes to the clipboard. The guest taps
    // "Play online" too, on a page whose signalling address is the deployment's own setting
    // (online.json), and types the host's code.
    { name: 'the code', guestJoins: 'code', share: 'clipboard' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const hostCtx = await browser.newContext(phone);
      // The share sheet as a phone has it (headless Chromium has none), or the clipboard: what the
      // page shares or copies is kept for the test. Headless Chromium's own clipboard can leave a
      // read waiting for good on a page without focus, so the test never reads it.
      await hostCtx.addInitScript((sheet) => {
        window.sharedLinks = [];
        window.copiedTexts = [];
        if (sheet) {
          Object.defineProperty(navigator, 'share', { configurable: true, value: (d) => { window.sharedLinks.push(d.url); return Promise.resolve(); } });
        } else {
          Object.defineProperty(navigator, 'clipboard', { configurable: true,
            value: { writeText: (text) => { window.copiedTexts.push(text); return Promise.resolve(); } } });
        }
      }, c.share === 'sheet');
      const guestCtx = await browser.newContext(phone);
      await guestCtx.route('**/online.json', (route) => route.fulfill({ json: { signal } }));
      const sides = [];
      try {
        const host = await openGame(browser, server, { context: hostCtx, query: `?scene=2&signal=${encodeURIComponent(signal)}` });
        sides.push(host);
        const { code, link } = await playOnline(host);
        assert.match(code, /^[a-z0-9]{16}$/, 'a room code of 16 letters and digits');
        const url = new URL(link);
        assert.equal(url.origin + url.pathname, new URL(server.url).origin + '/', 'the link opens this page');
        assert.deepEqual([url.searchParams.get('online'), url.searchParams.get('room'), url.searchParams.get('signal')], ['join', code, signal]);
        assert.equal(await host.page.textContent('#online-title'), 'Waiting for the other player');
        assert.deepEqual(await tooSmall(host.page, ['#online-title', '#online-code', '#online-link', '#online-note', '#online-join-code'],
          ['#online-share', '#online-back', '#online-join-button', '#online-join-code']), []);
        await host.page.tap('#online-share');
        if (c.share === 'sheet') {
          await host.page.waitForFunction(() => window.sharedLinks.length > 0, null, { timeout: 5000 });
          assert.deepEqual(await host.page.evaluate(() => window.sharedLinks), [link]);
        } else {
          await host.page.waitForFunction(() => /Link copied/.test(document.getElementById('online-note').textContent), null, { timeout: 5000 });
          assert.deepEqual(await host.page.evaluate(() => window.copiedTexts), [link]);
        }

        let guest;
        if (c.guestJoins === 'link') {
          guest = await openGame(browser, server, { context: guestCtx, query: url.search });
          sides.push(guest);
        } else {
          guest = await openGame(browser, server, { context: guestCtx, query: '?scene=2' });
          sides.push(guest);
          const own = await playOnline(guest);
          assert.notEqual(own.code, code, 'every room gets a code of its own');
          assert.equal(new URL(own.link).searchParams.get('signal'), signal, 'the signalling address from online.json');
          // A code too short is said, and the page stays.
          await guest.page.tap('#online-join-code');
          await guest.page.keyboard.type('abc12');
          await guest.page.tap('#online-join-button');
          await guest.page.waitForFunction(() => /8 to 40 letters and digits/.test(document.getElementById('online-note').textContent),
            null, { timeout: 5000 });
          assert.equal(new URL(guest.page.url()).searchParams.get('room'), own.code);
          await guest.page.fill('#online-join-code', '');
          await guest.page.keyboard.type(code.toUpperCase());  // a code typed on a phone's keyboard
          await guest.page.tap('#online-join-button');
          await guest.page.waitForURL((u) => u.searchParams.get('online') === 'join' && u.searchParams.get('room') === code, { timeout: 30000 });
          await waitStarted(guest.page);
        }
        const playing = (s) => s.online && s.online.state === 'playing' && s.online.connected;
        for (const side of [host, guest]) await waitState(side.page, playing, 'the online match to start', 60000);
        for (const [i, side] of [host, guest].entries()) {
          const name = i === 0 ? 'host' : 'guest';
          const s = await query(side.page, 'state');
          assert.equal(s.scene, '2', `${name} plays the duel`);
          assert.equal(s.online.side, i, name);
          await side.page.waitForSelector('#online-bar', { state: 'visible', timeout: 5000 });
          assert.equal(await side.page.isVisible('#online'), false, `${name}: the waiting screen is gone`);
          const bar = await side.page.textContent('#online-bar');
          assert.match(bar, i === 0 ? /You: Blue\s+vs Red/ : /You: Red\s+vs Blue/, name);
          assert.match(bar, /\d+ ms round trip/, name);
          assert.deepEqual(await tooSmall(side.page, ['#online-bar'], []), [], name);
          // The page's own room button is not offered in a page that already plays online.
          assert.equal(await query(side.page, 'ui:hud/online'), null, name);
        }
        for (const side of sides) assert.deepEqual(side.problems, []);
      } finally {
        await hostCtx.close();
        await guestCtx.close();
      }
    });
  }
});

test('"Play online" on a page with no signalling server set says so and stays', async () => {
  // The build's own online.json sets none, and the address has no ?signal=.
  const side = await openGame(browser, server, { device: phone, query: '?scene=2' });
  try {
    await waitQuery(side.page, 'ui:hud/online', (r) => r && r.button, 'the duel\'s "Play online" button');
    await tapUi(side.page, await Touch.of(side.page), 'hud/online');
    await side.page.waitForFunction(() => /needs a signalling server/.test(window.ragbrawlStatus.notice || ''), null, { timeout: 5000 });
    assert.equal(new URL(side.page.url()).search, '?scene=2');
    assert.equal((await query(side.page, 'state')).scene, '2');
  } finally {
    await side.ctx.close();
  }
});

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

// Bytes no honest peer sends, each with the reason the receiver drops it for
// (src/online/peer_messages.cpp, src/online/rollback_session.cpp): little-endian fields as the
// session writes them.
const u32 = (v) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255];
const f32 = (v) => [...new Uint8Array(new Float32Array([v]).buffer)];
const kNoFrame = 0xffffffff;
const inputs = ({ first = 0, ack = kNoFrame, x = 0, flags = 0, count = 1 }) =>
  [3, ...u32(first), ...u32(ack), count, ...Array.from({ length: count }, () => [...f32(x), ...f32(0), flags]).flat()];
const kMalformed = [
  { name: 'too long for its kind', bytes: new Array(400).fill(5), why: 'wrong size for its kind' },
  { name: 'too short for its kind', bytes: [4, 1, 2], why: 'wrong size for its kind' },
  { name: 'an unknown kind', bytes: [9, 0, 0, 0, 0], why: 'unknown message kind' },
  { name: 'inputs past the last frame there can be', bytes: inputs({ first: 0x7ffffff0, count: 32 }), why: 'a frame range out of bounds' },
  { name: 'inputs far ahead of the window', bytes: inputs({ first: 1000000 }), why: 'inputs too far ahead' },
  { name: 'an ack of inputs never sent', bytes: inputs({ ack: 1000000 }), why: 'an ack of inputs never sent' },
  { name: 'a stick past 1', bytes: inputs({ x: 1.5 }), why: 'an input not finite or outside -1..1' },
  { name: 'a stick past -1', bytes: inputs({ x: -1.01 }), why: 'an input not finite or outside -1..1' },
  { name: 'a stick not a number', bytes: inputs({ x: NaN }), why: 'an input not finite or outside -1..1' },
  { name: 'buttons no input has', bytes: inputs({ flags: 0x80 }), why: 'a field out of its range' },
  { name: 'a hash of a frame no hash is taken after', bytes: [4, ...u32(1), ...new Array(8).fill(0)], why: 'a hash of a frame no hash is taken after' },
  { name: 'a hello for the receiver\'s own side', bytes: [1, 2, 0, 0], why: 'the peer claims this side' },
];

test('a page whose connection broke meets the other side again; bytes that are no message are dropped; one that stays away loses by forfeit', async () => {
  const room = crypto.randomBytes(10).toString('hex');
  const address = (role) => `?online=${role}&room=${room}&signal=${encodeURIComponent(signal)}&autopilot=1`;
  const host = await openGame(browser, server, { device: phone, query: address('create') });
  const guest = await openGame(browser, server, { device: phone, query: address('join') });
  const link = (side) => side.page.evaluate(() => ({ ...window.Module.ragbrawlOnline.status }));
  try {
    const playing = (s) => s.online && s.online.state === 'playing' && s.online.connected;
    for (const side of [host, guest]) await waitState(side.page, playing, 'the online match to start', 60000);
    const before = await query(host.page, 'state');

    // One side's connection breaks, as when its network changes (the guest's, then the host's):
    // both lose the channel, the guest calls again, and the match goes on where it was, well
    // inside the session's 10 s.
    for (const [n, breaks] of [guest, host].entries()) {
      const which = n === 0 ? 'guest' : 'host';
      await breaks.page.evaluate(() => window.Module.ragbrawlOnline.drop());
      for (const side of [host, guest]) {
        await side.page.waitForFunction((m) => window.Module.ragbrawlOnline.status.meetings === m, n + 2, { timeout: 10000 });
        await waitState(side.page, playing, `the match to go on after the ${which}'s break`, 10000);
      }
      for (const [i, side] of [host, guest].entries()) {
        const l = await link(side);
        assert.equal(l.losses, n + 1, `${i ? 'guest' : 'host'} lost the channel at the ${which}'s break`);
        const s = await query(side.page, 'state');
        assert.equal(s.online.hash_mismatches, 0);
        assert.ok(s.online.frames > before.online.frames, 'the match went on');
      }
    }
    await waitState(host.page, (s) => s.online.hashes_compared > before.online.hashes_compared + 2,
      'hashes compared after meeting again', 30000);

    // The guest's page puts bytes that are no message on the channel, beside the session's own
    // (the page's send takes any bytes): the host drops and counts each, says why in its log,
    // and the match goes on with equal hashes.
    const dropped = [];
    host.page.on('console', (m) => {
      const why = /a peer message dropped: (.*)$/.exec(m.text());
      if (why) dropped.push(why[1]);
    });
    const sent = await Promise.all([host, guest].map((side) => query(side.page, 'state')));
    await guest.page.evaluate((all) => { for (const b of all) window.Module.ragbrawlOnline.send(new Uint8Array(b)); },
      kMalformed.map((c) => c.bytes));
    const refused = await waitState(host.page, (s) => s.online.messages_refused >= sent[0].online.messages_refused + kMalformed.length,
      `the host to refuse the ${kMalformed.length} malformed messages`, 10000);
    assert.equal(refused.online.messages_refused, sent[0].online.messages_refused + kMalformed.length);
    await waitState(host.page, (s) => s.online.hashes_compared >= refused.online.hashes_compared + 2,
      'hashes compared after the malformed messages', 30000);
    assert.deepEqual(dropped.sort(), kMalformed.map((c) => c.why).sort(), 'the reasons in the host\'s log');
    for (const [i, side] of [host, guest].entries()) {
      const s = await query(side.page, 'state');
      const name = i ? 'guest' : 'host';
      assert.equal(s.online.state, 'playing', name);
      assert.ok(s.online.connected, name);
      assert.equal(s.online.hash_mismatches, 0, name);
      assert.ok(s.online.frames > sent[i].online.frames, `${name}: the match went on`);
    }
    assert.equal((await query(guest.page, 'state')).online.messages_refused, sent[1].online.messages_refused,
      'the host sent nothing wrong back');

    // The guest goes for good: after the session's 10 s the host wins by forfeit and says so.
    await guest.ctx.close();
    const gone = Date.now();
    const won = await waitState(host.page, (s) => s.online.state === 'won by forfeit', 'the forfeit', 30000);
    assert.ok(Date.now() - gone >= 9000, `the forfeit came after ${Date.now() - gone} ms, before the 10 s`);
    assert.equal(won.online.hash_mismatches, 0);
    await host.page.waitForFunction(() => /Red left: you win by forfeit/.test(document.getElementById('online-bar').textContent),
      null, { timeout: 5000 });
    assert.deepEqual(host.problems, []);
  } finally {
    await host.ctx.close();
    await guest.ctx.close().catch(() => {});
  }
});

test('at the end of an online match each side\'s Rematch waits for the other\'s, then both play a new match; Back leaves the room', async () => {
  const room = crypto.randomBytes(10).toString('hex');
  const address = (role) => `?online=${role}&room=${room}&signal=${encodeURIComponent(signal)}&autopilot=1`;
  const host = await openGame(browser, server, { device: phone, query: address('create') });
  const guest = await openGame(browser, server, { device: phone, query: address('join') });
  const sides = [host, guest];
  const rounds = async (side) => (await query(side.page, 'ui:hud/rounds')).texts[0].text;
  const winnerScreen = (side, what) => waitQuery(side.page, 'ui:duel/rematch', (r) => r && r.button, what, 180000);
  try {
    // The autopilots fight the match out: both sides reach the winner screen.
    for (const side of sides) await winnerScreen(side, 'the end of the first match');
    const score = await rounds(host);
    assert.match(score, /^Blue [0-3] : [0-3] Red$/);
    assert.equal(await rounds(guest), score, 'both sides saw the same match');

    // The host's Rematch alone starts nothing: its line says it waits.
    await tapUi(host.page, await Touch.of(host.page), 'duel/rematch');
    await waitState(host.page, (s) => s.online.rematch_asked, 'the host\'s rematch asked', 5000);
    await host.page.waitForFunction(() => /Rematch: waiting for Red/.test(document.getElementById('online-bar').textContent),
      null, { timeout: 5000 });
    const waited = await query(host.page, 'state');
    await waitState(host.page, (s) => s.confirmed.frame > waited.confirmed.frame + 60, 'a second of confirmed frames', 15000);
    for (const side of sides) assert.ok(await query(side.page, 'ui:duel/rematch'), 'the winner screen stays up');
    assert.equal(await rounds(host), score);

    // The guest's too: a new match from 0 : 0 on both, on the same frame (no hash differs).
    await tapUi(guest.page, await Touch.of(guest.page), 'duel/rematch');
    for (const side of sides) {
      await waitQuery(side.page, 'ui:hud/rounds', (r) => r && r.texts[0].text === 'Blue 0 : 0 Red', 'the new match', 15000);
      await waitState(side.page, (s) => !s.online.rematch_asked && !s.hold, 'the new match to run', 15000);
    }
    const restarted = await Promise.all(sides.map((s) => query(s.page, 'state')));
    for (const side of sides) {
      await waitState(side.page, (s) => s.online.hashes_compared >= restarted[0].online.hashes_compared + 3,
        'hashes compared in the new match', 30000);
    }
    for (const side of sides) {
      const s = await query(side.page, 'state');
      assert.equal(s.online.hash_mismatches, 0);
      assert.equal(s.online.state, 'playing');
    }

    // At the second match's end, Back takes the host out of the room to the page's own duel.
    await winnerScreen(host, 'the end of the second match');
    await tapUi(host.page, await Touch.of(host.page), 'duel/back');
    await host.page.waitForURL((u) => u.searchParams.get('scene') === '2' && !u.searchParams.has('online') &&
      u.searchParams.get('signal') === signal, { timeout: 15000 });
    await waitStarted(host.page);
    const local = await query(host.page, 'state');
    assert.equal(local.online, undefined, 'the duel on this phone alone');
    assert.ok(await query(host.page, 'ui:hud/online'), '"Play online" is offered again');
    for (const side of sides) assert.deepEqual(side.problems, []);
  } finally {
    await host.ctx.close();
    await guest.ctx.close();
  }
});
