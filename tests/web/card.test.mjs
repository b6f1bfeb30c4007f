// The interstitial card at a game's end: it pauses the game, a tap on its X closes it only once
// the X is up, Escape closes it too, and the game goes on to its game-over card and the next fight.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, phone, query, server, Touch, useBrowser, waitFrames, waitState } from './harness.mjs';

useBrowser();

// Nobody steers: the bots end the fight, and a fight that scored shows the card.
const fightToTheCard = (page) => waitState(page, (s) => s.card, 'the card at the end of the fight', 90000);

async function gameTimeStands(page) {
  const g = (await query(page, 'state')).game_time;
  const s = await waitFrames(page, 20);
  assert.equal(s.game_time, g, 'no game time passes while the card shows');
  assert.equal(s.card, true, 'the card stays up by itself');
}

test('the card pauses the game; its X closes it once it is up, and so does Escape', async () => {
  const cases = [
    { name: 'a tap on the X', close: async (page, touch, s) => {
      const dpr = phone.deviceScaleFactor;
      const x = (s.card_close.x + s.card_close.w / 2) / dpr, y = (s.card_close.y + s.card_close.h / 2) / dpr;
      // Tapped at once, well within the 1.5 s before the X is up (frames on a loaded machine
      // can be slow, so the card's other checks come after this one).
      if (!s.card_closable) {
        await touch.tap(x, y);
        assert.equal((await waitFrames(page, 10)).card, true, 'the X does nothing before it is up');
      }
      await gameTimeStands(page);
      await waitState(page, (st) => st.card_closable, 'the X up');
      await touch.tap(x, y);
    } },
    { name: 'Escape', close: async (page) => {
      await gameTimeStands(page);
      await waitState(page, (st) => st.card_closable, 'the X up');
      await page.keyboard.press('Escape');
    } },
  ];
  for (const c of cases) {
    const { ctx, page, problems } = await openGame(browser, server, { query: '?seed=1' });
    try {
      const touch = await Touch.of(page);
      const shown = await fightToTheCard(page);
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
