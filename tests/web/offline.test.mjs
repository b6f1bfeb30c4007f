// Installable and offline: the manifest names the icons, and after one visit the service worker
// starts the game with the network gone.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, openGame, pageStatus, phone, server, useBrowser, waitFrames, waitStarted } from './harness.mjs';

useBrowser();

test('the manifest describes an installable landscape app whose icons load', async () => {
  const { ctx, page } = await openGame(browser, server);
  try {
    const manifest = await (await page.request.get(server.url + 'manifest.webmanifest')).json();
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === 'maskable'));
    for (const icon of manifest.icons) {
      const res = await page.request.get(server.url + icon.src);
      assert.equal(res.status(), 200, icon.src);
      assert.equal(res.headers()['content-type'], 'image/png', icon.src);
      const png = await res.body();
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
  } finally {
    await ctx.close();
  }
});

test('after the first visit the game starts without a network', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { query: '?scene=1' });
  try {
    // Wait until the service worker has cached the build and controls the page.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
    await ctx.setOffline(true);
    await page.reload();
    await waitStarted(page);
    assert.equal((await pageStatus(page)).error, null);
    const state = await waitFrames(page, 10);
    assert.equal(state.build_index, 1, 'the page parameters still apply offline');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
