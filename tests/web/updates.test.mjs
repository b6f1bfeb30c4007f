// New builds reach a returning player: the page asks the server for one when it loads and when
// it becomes visible, and offers it only where no fight runs (the pause overlay, a game over);
// a tap lets the new build in and the page reloads into it.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { buildDir, launchBrowser, openGame, pageStatus, query, setHidden, startServer, tapUi, Touch, waitFrames,
  waitStarted, waitState } from './harness.mjs';

const kOffer = 'New version ready: tap to update';
// The duel: no bots, so no game over comes to end the fight while a test watches it.
const kDuel = { query: '?scene=2' };

// A copy of the build whose service worker can be given a new version, as a deploy does.
let site, server, browser;
before(async () => {
  site = mkdtempSync(join(tmpdir(), 'ragbrawl-site-'));
  cpSync(buildDir, site, { recursive: true });
  server = await startServer({ dir: site });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  if (site) rmSync(site, { recursive: true, force: true });
});

// The server now sends a build stamped `version` (the compressed twin too: it goes to browsers
// first), a minute newer than the last: the server tells changes by the second.
let deployed = Date.now() / 1000;
function deploy(version) {
  const file = join(site, 'sw.js');
  const text = readFileSync(file, 'utf8').replace(/const VERSION = '[^']*';/, `const VERSION = '${version}';`);
  assert.match(text, new RegExp(`'${version}'`), 'the version stamp was found');
  writeFileSync(file, text);
  writeFileSync(`${file}.gz`, gzipSync(text));
  deployed += 60;
  utimesSync(file, deployed, deployed);
}

// Chromium may answer a page's update check only about a minute after the page loaded (checks
// join one in flight), so the wait is long.
async function waitReady(page) {
  await page.waitForFunction(() => window.ragbrawlStatus.update === 'ready', null, { timeout: 90000 });
}

async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

function offerShown(text) {
  return !document.getElementById('notice').hidden && document.getElementById('notice-text').textContent === text;
}
async function offered(page) {
  return page.evaluate(offerShown, kOffer);
}
async function waitOffered(page) {
  await page.waitForFunction(offerShown, kOffer, { timeout: 5000 }).catch(async (e) => {
    const seen = await page.evaluate(() => [window.ragbrawlStatus, window.Module.ragbrawlQuery('object:pause/panel')]);
    throw new Error(`no update offer: ${e.message}; page ${JSON.stringify(seen)}`);
  });
}

test('a new build found when the page shows again is offered on the pause only, and a tap loads it', async () => {
  deploy('first');
  const { ctx, page, problems } = await openGame(browser, server, kDuel);
  try {
    await controlled(page);
    assert.deepEqual(await cacheNames(page), ['ragbrawl-first']);
    await page.reload();
    await waitStarted(page);
    deploy('second');
    // Away and back: the page asks for a new build.
    await setHidden(page, true);
    await setHidden(page, false);
    await waitReady(page);
    const touch = await Touch.of(page);
    if ((await query(page, 'state')).time_scale === 0) await tapUi(page, touch, 'pause/panel/card/resume');
    await waitState(page, (s) => s.time_scale > 0, 'the fight');
    await waitFrames(page, 40);
    assert.equal(await offered(page), false, 'no offer mid-fight');

    // The pause overlay offers it; back in the fight the offer goes away.
    await page.keyboard.press('Space');
    await waitState(page, (s) => s.time_scale === 0, 'the pause overlay');
    await waitOffered(page);
    await tapUi(page, touch, 'pause/panel/card/resume');
    await waitState(page, (s) => s.time_scale > 0, 'the fight again');
    await page.waitForFunction(() => document.getElementById('notice').hidden, null, { timeout: 5000 });
    assert.equal((await pageStatus(page)).update, 'ready');

    await page.keyboard.press('Space');
    await waitState(page, (s) => s.time_scale === 0, 'the pause overlay');
    await waitOffered(page);
    const reloaded = page.waitForEvent('load');
    await page.click('#notice-text');
    await reloaded;
    await waitStarted(page);
    assert.equal((await pageStatus(page)).error, null);
    await controlled(page);
    assert.deepEqual(await cacheNames(page), ['ragbrawl-second'], 'the new build serves, the old one is gone');
    assert.equal((await pageStatus(page)).update, 'none');
    await waitFrames(page, 10);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a new build is looked for on every load; a fight under way keeps it waiting', async () => {
  deploy('third');
  const { ctx, page, problems } = await openGame(browser, server, kDuel);
  try {
    await controlled(page);
    deploy('fourth');
    await page.reload();
    await waitStarted(page);
    await waitReady(page);
    await waitFrames(page, 40);
    assert.equal((await query(page, 'object:pause/panel')).active, false, 'the fight runs');
    assert.equal(await offered(page), false);
    // The old build keeps serving until the player lets the new one in.
    assert.deepEqual((await cacheNames(page)).sort(), ['ragbrawl-fourth', 'ragbrawl-third']);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
