// The page's life around the game: sound and full screen on the first tap, a pause while the
// tab is hidden, one running copy per browser, and clear errors for bad page parameters.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, pageStatus, phone, query, server, setHidden, sleep, tapUi, Touch, useBrowser, waitFrames,
  waitState } from './harness.mjs';

useBrowser();

// Headless Chromium keeps every tab visible, so setHidden reports the tab hidden the way the
// browser does: document.hidden flips and a visibilitychange event fires.
test('sound starts on the first tap, with full screen and landscape where granted', async () => {
  const { ctx, page, problems } = await openGame(browser, server);
  try {
    await waitFrames(page, 5);
    assert.equal((await query(page, 'state')).audio, 'waiting for a gesture');
    const touch = await Touch.of(page);
    await touch.tap(phone.viewport.width * 0.4, phone.viewport.height * 0.8);
    await waitState(page, (s) => s.audio === 'running', 'WebAudio running');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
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
