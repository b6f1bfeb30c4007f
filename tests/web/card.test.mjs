// The interstitial card between runs: after the game-over card, it pauses the next fight, a tap on
// its X closes it only once the X is up, Escape closes it too, and the fight goes on.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, phone, query, server, Touch, useBrowser, waitFrames, waitState } from './harness.mjs';

useBrowser();

// Nobody steers: the bots end the fight; Enter is Retry on the game-over card, and a fight that
// scored shows the interstitial over the next one (one that did not is retried again).
// `early` runs as soon as the interstitial is seen, while its X is surely not up yet.
async function fightToTheCard(page, early) {
  const end = Date.now() + 150000;
  for (;;) {
    await waitState(page, (s) => s.hold, 'the game-over card at the end of a fight', end - Date.now());
    assert.equal((await query(page, 'state')).card, false, 'no interstitial over the game-over card');
    const frames = (await query(page, 'state')).frames;
    await page.keyboard.press('Enter');
    const next = await waitState(page, (s) => s.card || (s.frames > frames + 5 && !s.hold), 'the next fight');
    if (next.card) {
      await early(next);
      break;
    }
  }
  const g = (await query(page, 'state')).game_time;
  const s = await waitFrames(page, 20);
  assert.equal(s.game_time, g, 'no game time passes while the card shows');
  return s;
}

// The X's centre in CSS pixels.
function xOf(s) {
  const dpr = phone.deviceScaleFactor;
  return [(s.card_close.x + s.card_close.w / 2) / dpr, (s.card_close.y + s.card_close.h / 2) / dpr];
}

test('the card pauses the game; its X closes it once it is up, and so does Escape', async () => {
  const cases = [
    { name: 'a tap on the X',
      early: async (page, touch, s) => {
        if (s.card_closable) return;
        await touch.tap(...xOf(s));
        assert.equal((await waitFrames(page, 10)).card, true, 'the X does nothing before it is up');
      },
      close: async (page, touch, s) => {
        await waitState(page, (st) => st.card_closable, 'the X up');
        await touch.tap(...xOf(s));
      } },
    { name: 'Escape', early: async () => {}, close: async (page) => {
      await waitState(page, (st) => st.card_closable, 'the X up');
      await page.keyboard.press('Escape');
    } },
  ];
  for (const c of cases) {
    // A device past its first runs, which get no ads.
    const ctx = await browser.newContext(phone);
    await ctx.addInitScript(() => localStorage.setItem('ragbrawl/device', JSON.stringify({ runs: 10 })));
    const { page, problems } = await openGame(browser, server, { query: '?seed=1', context: ctx });
    try {
      const touch = await Touch.of(page);
      const shown = await fightToTheCard(page, (s) => c.early(page, touch, s));
      await c.close(page, touch, shown);
      const closed = await waitState(page, (st) => !st.card, `the card closed by ${c.name}`);
      assert.equal(closed.stopped, false, `${c.name} closes the card, not the game`);
      // The game goes on behind it: the next fight starts and its time runs.
      const loads = closed.frames;
      await waitState(page, (st) => st.frames > loads + 30 && st.game_time > 0.5 && !st.card, 'the game going on', 30000);
      assert.deepEqual(problems, [], c.name);
    } finally {
      await ctx.close();
    }
  }
});
