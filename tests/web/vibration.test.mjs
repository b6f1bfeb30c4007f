// Vibration on a phone: a hit taken and a K.O. vibrate, the pause overlay's switch turns it off
// and is kept, and a desktop browser has no switch. navigator.vibrate is wrapped by an init
// script that records what the page asked for.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { active, browser, openGame, phoneWith, server, tapUi, Touch, useBrowser, waitFrames, waitStarted,
  waitState } from './harness.mjs';

useBrowser();

// navigator.vibrate recorded; the switch's setting read back from the device settings.
const recordVibrations = () => {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true, value: (p) => { window.vibrations.push(Array.isArray(p) ? p : [p]); return true; },
  });
};
const vibrations = (page) => page.evaluate(() => window.vibrations.map((p) => p.join(',')));

test('a hit taken and a K.O. vibrate; the pause overlay switches it off, and that is kept', async () => {
  const ctx = await phoneWith(recordVibrations);
  const { page, problems } = await openGame(browser, server, { context: ctx, query: '?seed=1' });
  try {
    // Nobody steers: the bots hit the player and end the fight.
    await page.waitForFunction(() => window.vibrations.some((p) => p.join(',') === '40'), null, { timeout: 60000 });
    await waitState(page, (s) => s.hold, 'the game-over card', 150000);
    assert.ok((await vibrations(page)).includes('120,60,120'), `the K.O. felt: ${await vibrations(page)}`);

    await page.keyboard.press('Enter');  // Retry
    await waitState(page, (s) => !s.hold && s.game_time > 0.5, 'the next fight');
    const touch = await Touch.of(page);
    await tapUi(page, touch, 'hud/pause');
    await waitState(page, (s) => s.pause_reason === 'player', 'paused');
    await waitFrames(page, 2);
    assert.equal(await active(page, 'pause/panel/card/vibration'), true, 'the switch on a phone');
    const before = (await vibrations(page)).length;
    await tapUi(page, touch, 'pause/panel/card/vibration');
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('ragbrawl/device') || '{}').vibration === 0, null,
      { timeout: 5000 });
    assert.equal((await vibrations(page)).length, before, 'switching off is not felt');

    // After a reload, a fight the bots win vibrates nothing.
    await page.reload();
    await waitStarted(page);
    await waitState(page, (s) => s.hold, 'the game-over card with vibration off', 150000);
    assert.deepEqual(await vibrations(page), [], 'nothing felt with the switch off');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a desktop browser shows no vibration switch', async () => {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await ctx.addInitScript(recordVibrations);  // the call is there, the vibrator is not
  const { page, problems } = await openGame(browser, server, { context: ctx });
  try {
    await waitFrames(page, 5);
    await page.keyboard.press('Space');
    await waitState(page, (s) => s.pause_reason === 'player', 'paused');
    await waitFrames(page, 2);
    assert.equal(await active(page, 'pause/panel'), true);
    assert.equal(await active(page, 'pause/panel/card/vibration'), false);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
