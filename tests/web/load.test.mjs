// The page loads cleanly, draws the arena and the HUD, and its canvas follows the window's size
// and the device pixel ratio.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, desktop, openGame, pageStatus, phone, query, readPng, regionStats, server, uiCenter,
  useBrowser, waitFrames, waitState } from './harness.mjs';

useBrowser();

test('the fight scene loads with no console error and draws the arena and the HUD', async () => {
  const ctx = await browser.newContext(phone);
  // The game's own log lines are for developers: the console's info level, never a warning.
  const warnings = [];
  ctx.on('console', (m) => { if (m.type() === 'warning' && /\[log\]/.test(m.text())) warnings.push(m.text()); });
  const { page, problems } = await openGame(browser, server, { context: ctx });
  try {
    const status = await pageStatus(page);
    assert.equal(status.error, null);
    assert.ok(status.firstFrameMs > 0, 'first frame reported');
    await waitFrames(page, 30);
    const state = await query(page, 'state');
    assert.equal(state.build_index, 0);
    assert.ok(state.fixed_steps > 0, 'the simulation runs');
    assert.equal(await page.isHidden('#loading'), true, 'the loading screen is gone');

    // Device-pixel screenshot: the same pixels as the game's drawing buffer.
    const img = readPng(await page.screenshot({ scale: 'device' }));
    assert.equal(img.width, state.width);
    // The arena: the lower half of the screen shows the ground and figures in many colours.
    const arena = regionStats(img, { y: img.height / 2, h: img.height / 2 });
    assert.ok(arena.colours >= 6, `arena drawn (${arena.colours} colours)`);
    // The HUD: white text of the hit-point readout inside its label.
    const hp = await uiCenter(page, 'hud/hp');
    const label = regionStats(img, hp.rect);
    assert.ok(label.brightShare > 0.02, `hit-point text drawn (${(label.brightShare * 100).toFixed(1)} % bright)`);
    assert.deepEqual(problems, []);
    assert.deepEqual(warnings, []);
  } finally {
    await ctx.close();
  }
});

test('the canvas follows resizes and the device pixel ratio', async () => {
  const cases = [
    { device: phone, resize: { width: 700, height: 360 } },
    { device: desktop, resize: { width: 1000, height: 600 } },
  ];
  for (const c of cases) {
    const { ctx, page, problems } = await openGame(browser, server, { device: c.device });
    try {
      const dpr = c.device.deviceScaleFactor;
      const first = await waitState(page, (s) => s.width === c.device.viewport.width * dpr, 'full-size drawing buffer');
      assert.equal(first.height, c.device.viewport.height * dpr);
      await page.setViewportSize(c.resize);
      const resized = await waitState(page, (s) => s.width === c.resize.width * dpr && s.height === c.resize.height * dpr,
        `a ${c.resize.width}x${c.resize.height} buffer at ${dpr}x`);
      const canvas = await page.evaluate(() => ({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height }));
      assert.deepEqual(canvas, { w: resized.width, h: resized.height });
      assert.deepEqual(problems, []);
    } finally {
      await ctx.close();
    }
  }
});
