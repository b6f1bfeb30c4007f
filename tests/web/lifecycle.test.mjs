// The page's life around the game: the start screen with sound and full screen, a pause while
// the tab is hidden, one running copy per browser, and clear errors for bad page parameters.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, pageStatus, phone, query, server, setHidden, sleep, tapUi, Touch, useBrowser, waitFrames,
  waitState } from './harness.mjs';

useBrowser();

// The start screen: the game loads behind it and no game time runs until its tap, which opens
// sound, asks a touch screen for full screen and landscape, and starts the fight; a key starts it
// too, without the key reaching the game.
test('the start screen holds the game until it is tapped, and the tap starts sound, full screen and the fight', async () => {
  const cases = [
    { name: 'a touch tap', start: async (page) => {
      const box = await page.locator('#start-button').boundingBox();
      await (await Touch.of(page)).tap(box.x + box.width / 2, box.y + box.height / 2);
    }, how: 'tap', fullscreen: true },
    { name: 'Space', start: (page) => page.keyboard.press('Space'), how: 'key', fullscreen: false },
  ];
  for (const c of cases) {
    const { ctx, page, problems } = await openGame(browser, server, { start: false });
    try {
      assert.equal(await page.isVisible('#start'), true, `${c.name}: the start screen`);
      assert.equal(await page.isHidden('#loading'), true);
      assert.match(await page.textContent('#start'), /Ragbrawl[\s\S]*Tap to fight/);
      await sleep(1000);
      const waiting = await query(page, 'state');
      assert.equal(waiting.started, false);
      assert.equal(waiting.frames, 0, `${c.name}: no frame before the tap`);
      assert.equal(waiting.game_time, 0, `${c.name}: no game time before the tap`);
      assert.equal(waiting.audio, 'waiting for a gesture');

      await c.start(page);
      await waitState(page, (s) => s.started && s.game_time > 1, `${c.name}: the fight's time running`);
      assert.equal(await page.isHidden('#start'), true);
      assert.equal((await pageStatus(page)).started, c.how);
      await waitState(page, (s) => s.audio === 'running', `${c.name}: WebAudio running`);
      assert.equal((await query(page, 'state')).pause_reason, 'none', `${c.name}: the starting key does not pause`);
      if (c.fullscreen) await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
      else assert.equal(await page.evaluate(() => document.fullscreenElement), null, `${c.name}: no full screen`);
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});

// Scenes reload inside the page: the fight after a game over starts at once.
test('the start screen shows once per page load, not again after a game over', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { query: '?seed=1' });
  try {
    // Nobody steers: the bots end the fight, and Enter is the game-over card's Retry.
    await waitState(page, (s) => s.hold, 'the game-over card', 150000);
    const loads = (await query(page, 'state')).frames;
    await page.keyboard.press('Enter');
    await waitState(page, (s) => !s.hold && s.frames > loads + 30 && s.game_time > 0.5, 'the next fight running');
    assert.equal(await page.isHidden('#start'), true, 'no start screen after the game over');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a hidden tab pauses the game into the pause overlay, and the player resumes from there', async () => {
  const { ctx, page, problems } = await openGame(browser, server);
  try {
    await waitFrames(page, 10);
    assert.equal((await query(page, 'object:pause/panel')).active, false);
    await setHidden(page, true);
    const paused = await waitState(page, (s) => s.paused, 'the pause');
    await sleep(800);
    const still = await query(page, 'state');
    assert.equal(still.game_time, paused.game_time, 'no game time passes while hidden');
    assert.equal(still.fixed_steps, paused.fixed_steps, 'no physics steps while hidden');
    await setHidden(page, false);
    // Back on the page, the player finds the pause overlay, as after the window lost the focus.
    const shown = await waitState(page, (s) => !s.paused, 'the page shown again');
    assert.equal(shown.time_scale, 0);
    assert.equal((await query(page, 'object:pause/panel')).active, true, 'the pause overlay is up');
    await sleep(300);
    assert.equal((await query(page, 'state')).game_time, paused.game_time, 'the game waits for the player');
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'pause/panel/card/resume');
    await waitState(page, (s) => s.time_scale > 0 && s.game_time > paused.game_time + 0.2, 'game time again');
    assert.equal((await query(page, 'object:pause/panel')).active, false);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a second tab of the same browser does not start a second copy', async () => {
  const first = await openGame(browser, server);
  try {
    const second = await openGame(browser, server, { context: first.ctx });
    const status = await pageStatus(second.page);
    assert.match(status.error, /already running in another tab/);
    assert.equal(await second.page.isVisible('#error-text'), true);
    assert.equal(await second.page.evaluate(() => window.Module.ragbrawlQuery('state')), null, 'no game in the second tab');
    assert.equal((await pageStatus(first.page)).error, null, 'the first copy plays on');
  } finally {
    await first.ctx.close();
  }
});

test('bad page parameters stop the start with an error on the page', async () => {
  const cases = [
    { query: '?scene=nowhere', error: /cannot start: no scene named "nowhere" \(scenes: 0, 1, 2\)/ },
    { query: '?seed=-3', error: /cannot start: --seed needs a whole number/ },
    { query: '?autopilot=maybe', error: /page parameter autopilot must be 1 or 0/ },
  ];
  for (const c of cases) {
    const { ctx, page, problems } = await openGame(browser, server, { query: c.query });
    try {
      const status = await pageStatus(page);
      assert.match(status.error ?? '', c.error, c.query);
      assert.equal(await page.isVisible('#error-text'), true, c.query);
      assert.equal(await page.textContent('#error-text'), status.error);
      // The error itself is the one console error, and nothing crashed.
      assert.equal(problems.length, 1, `${c.query}: ${problems.join(' | ')}`);
    } finally {
      await ctx.close();
    }
  }
});

test('a file that does not download stops the start with an error on the page', async () => {
  const cases = [
    { file: 'ragbrawl.data', error: /could not start: NetworkError for: ragbrawl\.data \(a file of the game did not download/ },
    { file: 'ragbrawl.wasm', error: /could not start: .*fetch.* \(a file of the game did not download/i },
    { file: 'ragbrawl.js', error: /could not start: ragbrawl\.js could not be downloaded/ },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext(phone);
    try {
      await ctx.route(`**/${c.file}`, (route) => route.abort());
      const { page } = await openGame(browser, server, { context: ctx });
      const status = await pageStatus(page);
      assert.match(status.error ?? '', c.error, c.file);
      assert.equal(await page.isVisible('#error-text'), true, c.file);
      assert.equal(await page.isHidden('#loading'), true, c.file);
    } finally {
      await ctx.close();
    }
  }
});
