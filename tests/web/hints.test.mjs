// Hints by input kind: a touch phone never sees a line about keys; a desktop sees one once a key
// was used, in the first-run hint and in the pause overlay.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, desktop, openGame, phone, query, server, tapUi, Touch, useBrowser, waitFrames, waitQuery } from './harness.mjs';

useBrowser();

test('a touch phone is never told about keys, even after a key event', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: phone });
  try {
    await waitFrames(page, 10);
    await waitQuery(page, 'ui:first_hint/panel/drag', (r) => r !== null, 'the first hint');
    assert.equal(await query(page, 'ui:first_hint/panel/keys'), null);
    const touch = await Touch.of(page);
    const { width, height } = phone.viewport;
    await touch.tap(width * 0.4, height * 0.75);  // a finger down and up, no drag: no steering
    await page.keyboard.press('KeyQ');  // a key a phone's keyboard or remote may still send
    await waitFrames(page, 10);
    assert.notEqual(await query(page, 'ui:first_hint/panel/drag'), null, 'the hint waits for a drag');
    assert.equal(await query(page, 'ui:first_hint/panel/keys'), null);
    await tapUi(page, touch, 'hud/pause');
    await waitQuery(page, 'ui:pause/panel/card/resume', (r) => r !== null, 'the pause overlay');
    for (const line of ['escape', 'keys']) assert.equal(await query(page, `ui:pause/panel/card/${line}`), null, line);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a desktop names the keys once one was used', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: desktop });
  try {
    await waitFrames(page, 10);
    await waitQuery(page, 'ui:first_hint/panel/drag', (r) => r !== null, 'the first hint');
    assert.equal(await query(page, 'ui:first_hint/panel/keys'), null, 'no keys named before one is used');
    await page.keyboard.press('KeyQ');
    await waitQuery(page, 'ui:first_hint/panel/keys', (r) => r !== null, 'the keys line after a key');
    await page.keyboard.press('Space');
    await waitQuery(page, 'ui:pause/panel/card/escape', (r) => r !== null, 'what Escape does, on the pause overlay');
    await waitQuery(page, 'ui:pause/panel/card/keys', (r) => r !== null, 'the keys of the pause overlay');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
