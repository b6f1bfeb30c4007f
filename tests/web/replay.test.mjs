// Replays in the browser: one recorded on the desktop plays to the desktop's end; bad ones are
// named in a notice and the game starts as usual; "Share replay" hands over the run, which opens
// again from the file picker under the "Replay" label, touches no saved progress, and "Back to
// the game" returns to the player's own game.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { browser, desktop, openGame, pageStatus, phone, query, root, server, useBrowser, waitQuery, waitStarted, waitState } from './harness.mjs';

useBrowser();

const binary = process.env.RAGBRAWL_BINARY || join(root, 'build', 'ragbrawl');
const work = mkdtempSync(join(tmpdir(), 'ragbrawl-replay-web-'));
after(() => rmSync(work, { recursive: true, force: true }));

// A headless desktop run, with its deadline, in a fresh data folder holding `device` as the
// device's settings when given.
function desktopRun(args, device = null) {
  const data = join(work, 'data-' + Math.random().toString(36).slice(2));
  if (device) {
    mkdirSync(data);
    writeFileSync(join(data, 'device.json'), JSON.stringify(device));
  }
  const r = spawnSync(binary, [...args, '--data-dir', data], { timeout: 120000, encoding: 'utf8' });
  assert.equal(r.status, 0, `${binary} ${args.join(' ')}: ${r.error || r.stderr}`);
  return r;
}

// The page fetches the replay from its own site; the test answers for the server.
async function serveReplay(ctx, name, body, status = 200) {
  await ctx.route(`**/replays/${name}`, (route) => route.fulfill({ status, body, contentType: 'application/octet-stream' }));
}

// Six seconds of the autopiloted duel, recorded on the desktop once: the replay file and its dump.
let duel = null;
function duelReplay() {
  if (!duel) {
    duel = { file: join(work, 'duel.rbr'), dump: join(work, 'duel.json') };
    desktopRun(['--headless', '--scene', '2', '--seconds', '6', '--seed', '4', '--autopilot', '--record', duel.file,
      '--dump-state', duel.dump]);
  }
  return duel;
}

function positions(dump, paths) {
  const found = {};
  const walk = (o) => {
    if (paths.includes(o.path)) found[o.path] = o.position.slice(0, 2).map(Math.fround);
    (o.children || []).forEach(walk);
  };
  dump.objects.forEach(walk);
  return found;
}

// The fight's arena follows the runs the recording device had ended: recorded on one past its
// first run, the fight plays in the next arena in a browser that has never ended one.
const recorded = [
  { name: 'the duel', scene: '2', seconds: 6, frames: 360, device: null,
    paths: ['player_0/torso (0)', 'player_1/torso (0)', 'camera'] },
  { name: 'the fight on a device past its first run', scene: '0', seconds: 4, frames: 240, device: { runs: 1 },
    paths: ['player/torso (0)', 'camera'] },
];

test('a replay recorded on the desktop ends in the browser where it ended on the desktop', async () => {
  for (const c of recorded) {
    const { file, dump: dumpFile } = c.scene === '2' ? duelReplay()
      : { file: join(work, 'fight.rbr'), dump: join(work, 'fight.json') };
    if (c.scene !== '2') {
      desktopRun(['--headless', '--scene', c.scene, '--seconds', String(c.seconds), '--seed', '4', '--autopilot',
        '--record', file, '--dump-state', dumpFile], c.device);
    }
    const want = positions(JSON.parse(readFileSync(dumpFile, 'utf8')), c.paths);
    assert.equal(Object.keys(want).length, c.paths.length, `${c.name}: the dump names the fighters`);

    const ctx = await browser.newContext(desktop);
    await ctx.addInitScript(() => localStorage.setItem('ragbrawl/prefs', JSON.stringify({ format: 1, prefs: { coins: 999 } })));
    await serveReplay(ctx, 'recorded.rbr', readFileSync(file));
    const { page, problems } = await openGame(browser, server, { context: ctx, query: '?replay=replays/recorded.rbr' });
    try {
      const end = await waitState(page, (s) => s && s.replay && s.replay.ended, `${c.name}: the replay's end`, 60000);
      assert.equal(end.replay.frames, c.frames, c.name);
      assert.equal(end.scene, c.scene, c.name);
      assert.match(await page.textContent('#replay-label'), /Replay/);
      const got = {};
      for (const p of c.paths) {
        const o = await query(page, `object:${p}`);
        got[p] = [Math.fround(o.x), Math.fround(o.y)];
      }
      assert.deepEqual(got, want, `${c.name}: the same positions, bit for bit`);
      const lines = desktopRun(['--headless', '--replay', file, '--hash-every', String(c.frames)]).stdout.split('\n');
      assert.equal(`frame ${c.frames} hash ${end.hash}`, lines.find((l) => l.startsWith(`frame ${c.frames} `)),
        `${c.name}: the same state digest`);
      assert.equal(await page.evaluate(() => localStorage.getItem('ragbrawl/prefs')),
        JSON.stringify({ format: 1, prefs: { coins: 999 } }), `${c.name}: watching a replay saves nothing`);
      assert.equal(await page.evaluate(() => localStorage.getItem('ragbrawl/device')), null,
        `${c.name}: nor the device's settings`);
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

// The bar over a replay: a thumb's size, clear of the readouts a viewer watches and of the
// screen's notch and home bar, in either orientation.
test('the "Replay" label and its way back keep clear of the game\'s readouts and the safe areas', async () => {
  const { file } = duelReplay();
  const cases = [
    { name: 'portrait with notch', size: [390, 844], insets: { top: 47, right: 0, bottom: 34, left: 0 } },
    { name: 'small portrait', size: [360, 640], insets: { top: 0, right: 0, bottom: 0, left: 0 } },
    { name: 'small landscape', size: [640, 360], insets: { top: 0, right: 0, bottom: 0, left: 0 } },
    { name: 'landscape with notch', size: [844, 390], insets: { top: 0, right: 47, bottom: 21, left: 47 } },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext({ ...phone, viewport: { width: c.size[0], height: c.size[1] } });
    await serveReplay(ctx, 'duel.rbr', readFileSync(file));
    const { page } = await openGame(browser, server, { context: ctx, query: '?replay=replays/duel.rbr' });
    try {
      // The notch and home bar, emulated as the page reads them.
      await page.evaluate((ins) => {
        for (const [side, px] of Object.entries(ins)) document.documentElement.style.setProperty(`--ragbrawl-inset-${side}`, `${px}px`);
        window.dispatchEvent(new Event('resize'));
      }, c.insets);
      await waitState(page, (s) => s && s.replay && s.replay.frame > 30, `${c.name}: the replay playing`, 30000);
      const bar = await page.evaluate(() => {
        const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return { bar: r('replay-bar'), back: r('replay-back'), label: r('replay-label') };
      });
      const [w, h] = c.size;
      const { top, right, bottom, left } = c.insets;
      assert.ok(bar.bar.left >= left && bar.bar.right <= w - right && bar.bar.top >= top && bar.bar.bottom <= h - bottom,
        `${c.name}: the bar in the safe area: ${JSON.stringify(bar.bar)}`);
      assert.ok(bar.back.width >= 44 && bar.back.height >= 44 && bar.back.height < 80,
        `${c.name}: "Back to the game" on one line, a thumb's size: ${JSON.stringify(bar.back)}`);
      const overlaps = (a, b) => Math.min(a.x + a.width, b.x + b.w) - Math.max(a.x, b.x) > 0.5 &&
        Math.min(a.y + a.height, b.y + b.h) - Math.max(a.y, b.y) > 0.5;
      const covered = (await query(page, 'ui:*'))
        // The duel's controls hint speaks to players; nobody steers a replay.
        .filter((o) => (o.texts.some((t) => t.text) || o.button) && o.path !== 'hud/hint')
        .filter((o) => o.css.w < w && o.css.h < h && overlaps(bar.bar, o.css))
        .map((o) => `${o.path} ${JSON.stringify(o.css)}`);
      assert.deepEqual(covered, [], `${c.name}: nothing of the game's to read or tap under the bar ${JSON.stringify(bar.bar)}`);
    } finally {
      await ctx.close();
    }
  }
});

test('a file that is no replay is named in a notice, and the game starts as usual', async () => {
  const good = readFileSync(duelReplay().file);
  const cases = [
    { name: 'cut short', file: 'cut.rbr', body: good.subarray(0, good.length - 50), says: /cut\.rbr: truncated/ },
    { name: 'another kind of file', file: 'photo.rbr', body: Buffer.from('89504e470d0a1a0a0000', 'hex'),
      says: /photo\.rbr: not a replay: bad magic number/ },
    { name: 'a newer version', file: 'new.rbr', body: Buffer.concat([good.subarray(0, 4), Buffer.from([9]), good.subarray(5)]),
      says: /new\.rbr: version 9 is newer than this game reads/ },
    { name: 'not on the server', file: 'gone.rbr', body: 'no such file', status: 404, says: /gone\.rbr: the server answered 404/ },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext(desktop);
    await serveReplay(ctx, c.file, c.body, c.status);
    const { page } = await openGame(browser, server, { context: ctx, query: `?replay=replays/${c.file}` });
    try {
      await page.waitForFunction(() => window.ragbrawlStatus.notice !== null, null, { timeout: 10000 });
      const status = await pageStatus(page);
      assert.match(status.notice, /^This replay cannot be played: /, c.name);
      assert.match(status.notice, c.says, c.name);
      const s = await waitState(page, (st) => st && st.frames > 5, 'the game running');
      assert.equal(s.replay, undefined, `${c.name}: the player's own game runs`);
      assert.equal(await page.isHidden('#replay-bar'), true, `${c.name}: no "Replay" label`);
    } finally {
      await ctx.close();
    }
  }
});

test('"Share replay" on the game-over card hands over the run, which plays again from the file picker', async () => {
  const ctx = await browser.newContext({ ...desktop, acceptDownloads: true });
  const { page, problems } = await openGame(browser, server, { context: ctx, query: '?seed=3' });
  try {
    // Nobody steers: the bots end the fight.
    await waitState(page, (s) => s.hold, 'the game-over card', 150000);
    const rect = await waitQuery(page, 'ui:game_over/share', (r) => r && r.w > 0, 'the "Share replay" button');
    assert.ok(rect.w >= 44 && rect.h >= 44, `a button a finger can hit: ${JSON.stringify(rect)}`);
    const saved = await page.evaluate(() => localStorage.getItem('ragbrawl/prefs'));
    const framesAtShare = (await query(page, 'state')).frames;
    // Game time stands while the card is up: where the fighter lies is where the replay ends.
    const lying = await query(page, 'object:player/torso (0)');
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 10000 }),
      page.mouse.click(rect.x + rect.w / 2, rect.y + rect.h / 2),
    ]);
    assert.match(download.suggestedFilename(), /^ragbrawl-replay-\d{8}-\d{4}\.rbr$/);
    const file = join(work, 'shared.rbr');
    await download.saveAs(file);
    const bytes = readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 4)], [0x89, 0x52, 0x42, 0x52], 'a compact replay');

    // The desktop plays the shared run to its end.
    const played = desktopRun(['--headless', '--replay', file]);
    assert.match(played.stdout, /with seed 3:/);

    // Opened from the picker (offered on the game-over card), the page reloads into it.
    await page.waitForSelector('#replay-open', { state: 'visible', timeout: 5000 });
    await Promise.all([page.waitForEvent('load'), page.setInputFiles('#replay-file', file)]);
    await waitStarted(page);  // a page load of its own, with its start screen
    const s = await waitState(page, (st) => st && st.replay && st.replay.frame > 30, 'the replay playing', 30000);
    assert.ok(s.replay.frames >= framesAtShare, `the whole run: ${s.replay.frames} frames, the card up at frame ${framesAtShare}`);
    assert.match(await page.textContent('#replay-label'), /^Replay \d+:\d\d \/ \d+:\d\d$/);
    assert.equal(await page.isHidden('#replay-open'), true, 'no picker during a replay');

    const end = await waitState(page, (st) => st.replay.ended, 'the replay\'s end', 120000);
    assert.equal(end.replay.frame, end.replay.frames);
    assert.deepEqual(await query(page, 'object:player/torso (0)'), lying, 'the browser plays its own run back exactly');
    assert.equal(await page.textContent('#replay-label'), 'Replay – ended');

    await Promise.all([page.waitForEvent('load'), page.click('#replay-back')]);
    await waitStarted(page);
    const back = await waitState(page, (st) => st && st.frames > 5, 'the player\'s own game');
    assert.equal(back.replay, undefined);
    assert.equal(await page.evaluate(() => localStorage.getItem('ragbrawl/prefs')), saved, 'the replay saved nothing');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
