// Phone basics: the on-screen pause, full screen again from the pause overlay, the screen kept
// awake in a fight, storage kept once there is progress, the iOS home-screen hint and the
// manifest's icons and screenshots (vibration has a file of its own: its fights take long). The
// browser's wakeLock and storage calls are wrapped by init scripts that record what the page
// asked for.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { active, browser, openGame, pageStatus, phone, phoneWith, query, readPng, server, setHidden, sleep, tapUi, Touch,
  useBrowser, waitFrames, waitState } from './harness.mjs';

useBrowser();

test('the pause button pauses the fight and the duel as Space does, and the overlay resumes', async () => {
  for (const c of [{ name: 'fight', query: '' }, { name: 'duel', query: '?scene=2' }]) {
    const { ctx, page, problems } = await openGame(browser, server, { query: c.query });
    try {
      const touch = await Touch.of(page);
      await waitState(page, (s) => s.game_time > 0.5, `${c.name}: running`);
      await tapUi(page, touch, 'hud/pause');
      const paused = await waitState(page, (s) => s.pause_reason === 'player' && s.time_scale === 0, `${c.name}: paused`);
      assert.equal(await active(page, 'pause/panel'), true, `${c.name}: the overlay is up`);
      await waitFrames(page, 10);
      assert.equal((await query(page, 'state')).game_time, paused.game_time, `${c.name}: game time stands`);
      await tapUi(page, touch, 'pause/panel/card/resume');
      await waitState(page, (s) => s.pause_reason === 'none' && s.game_time > paused.game_time, `${c.name}: resumed`);
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

test('the pause overlay offers full screen again after the player left it, where the browser has it', async () => {
  const cases = [
    { name: 'full screen left', init: null, offered: true },
    { name: 'a browser without full screen',
      init: () => Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false }), offered: false },
  ];
  for (const c of cases) {
    const ctx = await phoneWith(c.init);
    const { page, problems } = await openGame(browser, server, { context: ctx, start: false });
    try {
      const touch = await Touch.of(page);
      const box = await page.locator('#start-button').boundingBox();
      await touch.tap(box.x + box.width / 2, box.y + box.height / 2);
      await waitState(page, (s) => s.started && s.game_time > 0.3, `${c.name}: started`);
      if (c.offered) {
        await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
        await page.evaluate(() => document.exitFullscreen());  // the player swipes out of it
        await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
      }
      await tapUi(page, touch, 'hud/pause');
      await waitState(page, (s) => s.pause_reason === 'player', `${c.name}: paused`);
      await waitFrames(page, 2);
      assert.equal(await active(page, 'pause/panel/card/fullscreen'), c.offered, `${c.name}: the button`);
      if (c.offered) {
        await tapUi(page, touch, 'pause/panel/card/fullscreen');
        await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
        await waitFrames(page, 2);
        assert.equal(await active(page, 'pause/panel/card/fullscreen'), false, 'gone once in full screen');
        assert.equal((await query(page, 'state')).pause_reason, 'player', 'still paused: the player resumes');
      }
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

// A wake lock of our own that records requests and releases, as the browser's would.
const recordWakeLocks = () => {
  window.wakeLog = [];
  const wakeLock = {
    request(type) {
      window.wakeLog.push(`request ${type}`);
      const sentinel = new EventTarget();
      sentinel.released = false;
      sentinel.release = () => {
        if (!sentinel.released) {
          sentinel.released = true;
          window.wakeLog.push('release');
          sentinel.dispatchEvent(new Event('release'));
        }
        return Promise.resolve();
      };
      return Promise.resolve(sentinel);
    },
  };
  Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get: () => wakeLock });
  // And, as a phone's browser does, no animation frames while the page is hidden.
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => {
    const wrapped = (t) => (document.hidden ? raf(wrapped) : cb(t));
    return raf(wrapped);
  };
};

test('the screen is kept awake while a fight runs, not paused or hidden, and again on resume', async () => {
  const ctx = await phoneWith(recordWakeLocks);
  const { page, problems } = await openGame(browser, server, { context: ctx, start: false });
  const log = () => page.evaluate(() => window.wakeLog.join(' | '));
  const waitLog = (text, what) => page.waitForFunction((t) => window.wakeLog.join(' | ') === t, text, { timeout: 5000 })
    .catch(async () => { throw new Error(`${what}: wake lock log "${await log()}", wanted "${text}"`); });
  try {
    await sleep(600);
    assert.equal(await log(), '', 'not before the start');
    await page.click('#start-button');
    await waitLog('request screen', 'the fight starts');
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'hud/pause');
    await waitLog('request screen | release', 'paused');
    await tapUi(page, touch, 'pause/panel/card/resume');
    await waitLog('request screen | release | request screen', 'resumed');
    await setHidden(page, true);
    await waitLog('request screen | release | request screen | release', 'hidden');
    await setHidden(page, false);
    await sleep(600);
    assert.equal((await query(page, 'state')).pause_reason, 'focus', 'back on the page: the pause overlay');
    assert.equal((await pageStatus(page)).wakeLock, 'released', 'back to the pause overlay: no lock yet');
    await tapUi(page, touch, 'pause/panel/card/resume');
    await waitLog('request screen | release | request screen | release | request screen', 'resumed after hiding');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

// storage.persist recorded, with saved progress (or none) in place before the page loads.
const recordPersist = (progress) => {
  window.persistCalls = [];
  if (progress) localStorage.setItem('ragbrawl/prefs', JSON.stringify({ format: 1, prefs: progress }));
  Object.defineProperty(StorageManager.prototype, 'persisted', {
    configurable: true, value: () => { window.persistCalls.push('persisted'); return Promise.resolve(false); },
  });
  Object.defineProperty(StorageManager.prototype, 'persist', {
    configurable: true, value: () => { window.persistCalls.push('persist'); return Promise.resolve(true); },
  });
};

test('keeping the storage is asked for once saved progress exists', async () => {
  const cases = [
    { name: 'a first visit, nothing saved', progress: null, calls: [] },
    { name: 'coins saved', progress: { coins: 12 }, calls: ['persisted', 'persist'] },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext(phone);
    await ctx.addInitScript(recordPersist, c.progress);
    const { page, problems } = await openGame(browser, server, { context: ctx });
    try {
      await waitFrames(page, 30);
      await sleep(1000);  // several of the page's checks
      assert.deepEqual(await page.evaluate(() => window.persistCalls), c.calls, c.name);
      if (c.calls.length) assert.equal((await pageStatus(page)).persisted, true);
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

const iPhoneSafari = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 ' +
  '(KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1';
const iPhoneChrome = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 ' +
  '(KHTML, like Gecko) CriOS/123.0.6312.52 Mobile/15E148 Safari/604.1';

test('iOS Safari players are told once how to add the game to the home screen', async () => {
  const cases = [
    { name: 'Safari on an iPhone', userAgent: iPhoneSafari, told: true },
    { name: 'the game on the home screen', userAgent: iPhoneSafari, told: false,
      init: () => Object.defineProperty(Navigator.prototype, 'standalone', { get: () => true }) },
    { name: 'another browser on an iPhone', userAgent: iPhoneChrome, told: false },
    { name: 'an Android phone', userAgent: undefined, told: false },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext({ ...phone, ...(c.userAgent ? { userAgent: c.userAgent } : {}) });
    if (c.init) await ctx.addInitScript(c.init);
    const { page, problems } = await openGame(browser, server, { context: ctx, start: false });
    try {
      const told = async () => (await page.isVisible('#notice')) &&
        /Share.*Add to Home Screen/.test(await page.textContent('#notice-text'));
      assert.equal(await told(), c.told, c.name);
      if (c.told) {
        await page.click('#notice-close');
        await page.reload();
        await page.waitForFunction(() => window.ragbrawlStatus && window.ragbrawlStatus.startedMs !== null, null,
          { timeout: 30000 });
        assert.equal(await told(), false, `${c.name}: only once`);
      }
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

test('the manifest names the game, its maskable icons and screenshots of their real sizes', async () => {
  const get = async (path) => {
    const r = await fetch(new URL(path, server.url));
    assert.equal(r.status, 200, path);
    return Buffer.from(await r.arrayBuffer());
  };
  const size = (png) => { const img = readPng(png); return `${img.width}x${img.height}`; };
  const manifest = JSON.parse((await get('manifest.webmanifest')).toString());
  assert.equal(manifest.id, './', 'the id installs had before it was set: their start page');
  const maskable = manifest.icons.filter((i) => i.purpose === 'maskable').map((i) => i.sizes).sort();
  assert.deepEqual(maskable, ['192x192', '512x512']);
  for (const icon of manifest.icons) assert.equal(size(await get(icon.src)), icon.sizes, icon.src);
  assert.ok(manifest.screenshots.some((s) => s.form_factor === 'wide'), 'a wide screenshot');
  assert.ok(manifest.screenshots.some((s) => !s.form_factor), 'a screenshot for phones');
  for (const shot of manifest.screenshots) {
    assert.equal(size(await get(shot.src)), shot.sizes, shot.src);
    assert.ok(shot.label, `${shot.src} has a label`);
  }
  const page = (await get('index.html')).toString();
  const apple = /<link rel="apple-touch-icon" sizes="180x180" href="([^"]+)">/.exec(page);
  assert.ok(apple, 'a 180 px apple-touch-icon');
  assert.equal(size(await get(apple[1])), '180x180');
});
