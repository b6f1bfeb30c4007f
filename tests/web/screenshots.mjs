// The README's browser screenshots (not a test): the fight on a phone-sized page in portrait and
// in landscape, and the pause overlay in portrait.
//   node screenshots.mjs OUT_DIR
import { launchBrowser, query, sleep, startServer, tapUi, Touch, waitQuery, waitStarted } from './harness.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node screenshots.mjs OUT_DIR');
  process.exit(2);
}
const shots = [
  { file: 'web-portrait.png', viewport: { width: 412, height: 915 } },
  { file: 'web-landscape.png', viewport: { width: 915, height: 412 } },
  { file: 'web-pause-portrait.png', viewport: { width: 412, height: 915 }, pause: true },
];
const server = await startServer();
const browser = await launchBrowser();
try {
  for (const s of shots) {
    const ctx = await browser.newContext({ viewport: s.viewport, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    const page = await ctx.newPage();
    await page.goto(server.url + '?seed=3');
    await waitStarted(page);
    await waitQuery(page, 'state', (st) => st.game_time > 1.5, 'the fight under way');
    if (s.pause) {
      // The pause button, as a phone player pauses (a key would bring the keyboard hints on).
      await tapUi(page, await Touch.of(page), 'hud/pause');
      await waitQuery(page, 'ui:pause/panel/card/resume', (r) => r !== null, 'the pause overlay');
      await sleep(300);
    }
    await page.screenshot({ path: `${out}/${s.file}` });
    console.log(`${s.file}: ${JSON.stringify((await query(page, 'screen')).insets)}`);
    await ctx.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
