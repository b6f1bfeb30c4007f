// Saved progress in the browser: the shop's purchases by taps change the saved coins and
// levels, which survive a reload and a killed tab; damaged storage is kept aside and reported.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, pageStatus, phone, query, server, tapUi, Touch, useBrowser, waitFrames, waitStarted, waitState } from './harness.mjs';

useBrowser();

const KEY = 'ragbrawl/prefs';

// Writes local storage of the game's origin before the game runs (from a page without the game).
async function seedStorage(ctx, values) {
  const page = await ctx.newPage();
  await page.goto(server.url + 'ragbrawl.css');
  await page.evaluate((v) => { for (const [k, text] of Object.entries(v)) localStorage.setItem(k, text); }, values);
  await page.close();
}

async function storedPrefs(page) {
  return page.evaluate((k) => JSON.parse(localStorage.getItem(k)), KEY);
}

async function waitPref(page, key, value) {
  await page.waitForFunction(([k, v]) => window.Module.ragbrawlQuery(`pref:${k}`) === v, [key, value], { timeout: 5000 });
}


test('shop purchases by taps are saved and survive a reload and a killed tab', async () => {
  const ctx = await browser.newContext(phone);
  try {
    await seedStorage(ctx, { [KEY]: JSON.stringify({ format: 1, prefs: { coins: 100, score_Best: 7 } }) });
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const touch = await Touch.of(page);
    assert.equal(await query(page, 'pref:coins'), 100);
    // The menu's shop button shows for the first seconds of a fight.
    await tapUi(page, touch, 'menu/shop');
    await waitState(page, (s) => s.build_index === 1, 'the shop scene');

    // Level 0 costs nothing, level 1 costs 3 coins; stamina level 0 costs nothing.
    await tapUi(page, touch, 'board/hp_buy');
    await waitPref(page, 'player_0_Stats_HP', 1);
    assert.equal(await query(page, 'pref:coins'), 100);
    await tapUi(page, touch, 'board/hp_buy');
    await waitPref(page, 'player_0_Stats_HP', 2);
    await tapUi(page, touch, 'board/stamina_buy');
    const want = { coins: 97, player_0_Stats_HP: 2, player_0_Stats_Stamina: 1, score_Best: 7 };
    await page.waitForFunction((k) => JSON.parse(localStorage.getItem(k)).prefs.player_0_Stats_Stamina === 1, KEY);
    assert.deepEqual(await storedPrefs(page), { format: 1, prefs: want });

    await page.reload();
    await waitStarted(page);
    for (const [k, v] of Object.entries(want)) assert.equal(await query(page, `pref:${k}`), v, `${k} after a reload`);

    // A purchase, then the tab's process dies at once: what was written is kept.
    await tapUi(page, touch, 'menu/shop');
    await waitState(page, (s) => s.build_index === 1, 'the shop scene again');
    await tapUi(page, touch, 'board/stamina_buy');  // 5 coins at level 1
    await page.waitForFunction((k) => JSON.parse(localStorage.getItem(k)).prefs.player_0_Stats_Stamina === 2, KEY);
    const cdp = await ctx.newCDPSession(page);
    const crashed = page.waitForEvent('crash');
    cdp.send('Page.crash').catch(() => {});  // answers never come from a crashed tab
    await crashed;
    const after = await openGame(browser, server, { context: ctx });
    assert.equal(await query(after.page, 'pref:player_0_Stats_Stamina'), 2);
    assert.equal(await query(after.page, 'pref:coins'), 92);
    assert.deepEqual(problems.filter((p) => !/crash/i.test(p)), []);
    assert.deepEqual(after.problems, []);
  } finally {
    await ctx.close();
  }
});

test('damaged saved progress is kept aside, reported on the page, and a fresh start saves', async () => {
  const cases = ['{"format":1,"prefs":{"coins":"lots"}}', 'not json at all', '{"format":1,"prefs":{"coins":9999999999}}'];
  for (const damaged of cases) {
    const ctx = await browser.newContext(phone);
    try {
      await seedStorage(ctx, { [KEY]: damaged });
      const { page } = await openGame(browser, server, { context: ctx });
      const status = await pageStatus(page);
      assert.equal(status.error, null, damaged);
      assert.match(status.notice ?? '', /Saved progress .* was damaged .* kept as 'ragbrawl\/prefs\.damaged-\d{8}-\d{6}'/, damaged);
      assert.equal(await page.isVisible('#notice'), true);
      const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes('.damaged-')));
      assert.equal(kept.length, 1, damaged);
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), kept[0]), damaged, 'kept byte for byte');
      assert.equal(await query(page, 'pref:coins'), 0, 'fresh progress');
      // The fresh store saves again: the sound toggle writes "soundOnOff".
      const touch = await Touch.of(page);
      await tapUi(page, touch, 'menu/sound');
      await page.waitForFunction((k) => localStorage.getItem(k) !== null, KEY);
      assert.equal((await storedPrefs(page)).prefs.soundOnOff, 1);
    } finally {
      await ctx.close();
    }
  }
});

test('saved values out of range read as the nearest valid value and are named on the page', async () => {
  const ctx = await browser.newContext(phone);
  try {
    const edited = { format: 1, prefs: { coins: -5, player_0_Stats_HP: -1, soundOnOff: 2, score_Best: 3 } };
    await seedStorage(ctx, { [KEY]: JSON.stringify(edited) });
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const status = await pageStatus(page);
    assert.equal(status.error, null);
    assert.match(status.notice ?? '', /outside their ranges were read as the nearest valid value: .*'coins' -5 as 0 \(0 to 2147483647\)/);
    assert.match(status.notice, /'player_0_Stats_HP' -1 as 0/);
    assert.match(status.notice, /'soundOnOff' 2 as 1 \(0 to 1\)/);
    assert.equal(await query(page, 'pref:coins'), 0);
    assert.equal(await query(page, 'pref:player_0_Stats_HP'), 0);
    assert.equal(await query(page, 'pref:soundOnOff'), 1);
    assert.equal(await query(page, 'pref:score_Best'), 3);
    assert.deepEqual(await storedPrefs(page), edited, 'nothing is written back until the game saves');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a browser that refuses to save shows the progress as unsaved, plays on, and saves once it can', async () => {
  const ctx = await browser.newContext(phone);
  try {
    await seedStorage(ctx, { [KEY]: JSON.stringify({ format: 1, prefs: { coins: 40 } }) });
    // Storage that is full: every write fails the way browsers report it, until the test lets go.
    await ctx.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      window.refuseStorage = true;
      Storage.prototype.setItem = function (...args) {
        if (window.refuseStorage) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.apply(this, args);
      };
    });
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'menu/sound');
    await page.waitForFunction(() => window.ragbrawlStatus.notice !== null, null, { timeout: 10000 });
    const status = await pageStatus(page);
    assert.equal(status.notice, "Progress is not being saved right now (this browser's storage is full or blocked); the game keeps trying.");
    assert.equal(status.error, null);
    // Pending, as on a full disk: the game has the new value, the storage the old one, and the
    // canvas says progress is not being saved.
    const pending = await waitState(page, (s) => s.unsaved, 'the write pending');
    assert.match(pending.save_error, /this browser's storage for the game is full/);
    assert.equal(await query(page, 'pref:soundOnOff'), 1);
    assert.equal(await query(page, 'stored:soundOnOff'), 0);
    assert.deepEqual(await storedPrefs(page), { format: 1, prefs: { coins: 40 } }, 'nothing stored is touched');
    await waitState(page, (s) => s.game_time > 1, 'the game playing on');

    await page.evaluate(() => { window.refuseStorage = false; });
    await waitState(page, (s) => !s.unsaved, 'the pending write landing');
    assert.deepEqual(await storedPrefs(page), { format: 1, prefs: { coins: 40, soundOnOff: 1 } });
    assert.match((await pageStatus(page)).notice, /being saved again/);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('device settings (the volume) are kept in the browser too; damaged ones are set aside', async () => {
  const ctx = await browser.newContext(phone);
  try {
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const touch = await Touch.of(page);
    await page.keyboard.press('Space');
    await waitState(page, (s) => s.time_scale === 0, 'the pause overlay');
    await tapUi(page, touch, 'pause/panel/card/volume/down');
    await tapUi(page, touch, 'pause/panel/card/volume/down');
    const turned = await waitState(page, (s) => Math.abs(s.volume - 0.8) < 1e-6, 'the volume at 80 %');
    assert.equal(turned.volume.toFixed(1), '0.8');
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('ragbrawl/device')));
    assert.equal(saved.volume.toFixed(1), '0.8');
    await page.reload();
    await waitStarted(page);
    assert.equal((await query(page, 'state')).volume.toFixed(1), '0.8', 'the volume after a reload');
    assert.deepEqual(problems, []);

    // Both documents damaged at once: the one notice on the page names both.
    await page.evaluate((k) => {
      localStorage.setItem('ragbrawl/device', '{"volume": "loud"');
      localStorage.setItem(k, '{"format":1,"prefs":{"coins":"many"}}');
    }, KEY);
    await page.reload();
    await waitStarted(page);
    const status = await pageStatus(page);
    assert.match(status.notice ?? '', /device settings 'ragbrawl\/device' in this browser's local storage were unreadable .*kept as 'ragbrawl\/device.damaged'/);
    assert.match(status.notice, /Saved progress .* was damaged .*kept as 'ragbrawl\/prefs\.damaged-/);
    assert.equal(await page.evaluate(() => localStorage.getItem('ragbrawl/device.damaged')), '{"volume": "loud"');
    assert.equal((await query(page, 'state')).volume, 1, 'the default volume');
  } finally {
    await ctx.close();
  }
});

test('progress a newer build saved is read, never written over, and asks for an update', async () => {
  const ctx = await browser.newContext(phone);
  try {
    const newer = JSON.stringify({ format: 2, prefs: { coins: 120, score_Best: 7, title: 'champion' }, badges: [1, 2] });
    await seedStorage(ctx, { [KEY]: newer });
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const status = await pageStatus(page);
    assert.equal(status.error, null);
    assert.match(status.notice ?? '', /saved by a newer version of Ragbrawl.*Tap here to update\.$/);
    assert.equal(await query(page, 'pref:coins'), 120, 'what this build understands is read');
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'menu/sound');
    await waitState(page, (s) => s.unsaved, 'the sound toggle pending');
    await waitState(page, (s) => s.game_time > 1, 'the game playing on');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEY), newer, 'kept byte for byte');
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), [KEY], 'nothing set aside');
    assert.match((await pageStatus(page)).notice, /newer version/, 'the update notice stays the one shown');
    // No newer build on this server: the tap looks for one and says so.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
    await page.click('#notice-text');
    await page.waitForFunction(() => window.ragbrawlStatus.update === 'not found', null, { timeout: 90000 });
    assert.match((await pageStatus(page)).notice, /No newer version could be downloaded yet/);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('notices come one at a time, in the game\'s words, never an exception\'s', async () => {
  const ctx = await browser.newContext(phone);
  try {
    await seedStorage(ctx, { [KEY]: 'not json' });
    await ctx.addInitScript(() => {
      Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    const { page, problems } = await openGame(browser, server, { context: ctx });
    const shown = () => page.evaluate(() => ({
      visible: !document.getElementById('notice').hidden,
      text: document.getElementById('notice-text').textContent,
    }));
    const first = await shown();
    assert.equal(first.visible, true);
    assert.match(first.text, /damaged .*could not be kept aside \(this browser's storage for the game is full\)/);
    // Saving fails as well: that notice waits its turn instead of covering the first.
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'menu/sound');
    await waitState(page, (s) => s.unsaved, 'the write pending');
    await waitFrames(page, 10);
    assert.deepEqual(await shown(), first);
    await page.click('#notice-close');
    const second = await shown();
    assert.equal(second.visible, true);
    assert.match(second.text, /^Progress is not being saved right now/);
    await page.click('#notice-close');
    assert.equal((await shown()).visible, false);
    for (const text of [first.text, second.text]) assert.doesNotMatch(text, /Error|Exception|DOM/);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
