// The web build's figures for the README (run by tools/web-bench.sh; not a test): the fight
// step in WebAssembly beside the native program, the first frame after a load, the bytes a
// load transfers, frames per second at 1280x720, and the game's own work per frame with the CPU
// slowed 4x and 6x (a phone's), and what a rollback of 8 frames every frame costs the online
// duel's frame, natively and with the CPU at its own speed and slowed 4x, all in headless Chromium.
//   node measure.mjs NATIVE_BENCH NATIVE_ROLLBACK_BENCH [ROUNDS] [rollback]   (rollback: that alone)
import { execFileSync } from 'node:child_process';
import { desktop, launchBrowser, openGame, phone, query, sleep, startServer } from './harness.mjs';

const [nativeBench, nativeRollback] = process.argv.slice(2, 4);
const rounds = Number(process.argv[4] || 3);
const rollbackOnly = process.argv[5] === 'rollback';
if (!nativeBench || !nativeRollback || !(rounds >= 1) || (process.argv[5] !== undefined && !rollbackOnly)) {
  console.error('usage: node measure.mjs NATIVE_BENCH NATIVE_ROLLBACK_BENCH [ROUNDS] [rollback]');
  process.exit(2);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const parseSteps = (text) => Object.fromEntries([...text.matchAll(/bots=(\d+) us_per_step=([\d.]+)/g)].map((m) => [m[1], +m[2]]));
const parseRollback = (text) => Object.fromEntries([...text.matchAll(/back=(\d+) ms_per_frame=([\d.]+)/g)].map((m) => [m[1], +m[2]]));

// The online duel's worst case (bench_rollback_steps): each frame with a rollback of 8 frames,
// and the same frames played once, natively and in Chromium with the CPU at its own speed and
// slowed 4x (goal at 4x: under 4 ms a frame), rounds taking turns against the machine's load.
async function rollbackFigures() {
  const runs = { native: [], 1: [], 4: [] };
  for (let r = 0; r < rounds; r++) {
    runs.native.push(parseRollback(execFileSync(nativeRollback, ['0', '8'], { encoding: 'utf8' })));
    for (const rate of [1, 4]) {
      const page = await browser.newPage();
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.goto(server.url + 'bench.html?rollback=0,8');
      await page.waitForFunction(() => window.benchDone, null, { timeout: 300000 });
      const got = parseRollback(await page.textContent('#out'));
      await page.close();
      if (got[0] === undefined || got[8] === undefined) throw new Error(`bench_rollback_steps in the page printed no figures (CPU ${rate}x)`);
      runs[rate].push(got);
    }
  }
  for (const [name, key] of [['native', 'native'], ['Chromium, CPU 1x', 1], ['Chromium, CPU slowed 4x', 4]]) {
    const back = median(runs[key].map((f) => f[8])), plain = median(runs[key].map((f) => f[0]));
    const goal = key === 4 ? ' (goal: under 4 ms)' : '';
    console.log(`duel frame with a rollback of 8 frames every frame, ${name}: median ${back.toFixed(2)} ms ` +
      `(${runs[key].map((f) => f[8].toFixed(2)).join(', ')}), played once ${plain.toFixed(3)} ms${goal}`);
  }
}

const server = await startServer({ count: true });
const browser = await launchBrowser();
try {
  await rollbackFigures();
  if (!rollbackOnly) {
    // Fixed step, native and WebAssembly taking turns so that the machine's load hits both alike.
    const native = { 1: [], 10: [] }, wasm = { 1: [], 10: [] };
    for (let r = 0; r < rounds; r++) {
      const n = parseSteps(execFileSync(nativeBench, ['1', '10'], { encoding: 'utf8' }));
      const page = await browser.newPage();
      await page.goto(server.url + 'bench.html?bots=1,10');
      await page.waitForFunction(() => window.benchDone, null, { timeout: 300000 });
      const w = parseSteps(await page.textContent('#out'));
      await page.close();
      for (const b of ['1', '10']) {
        native[b].push(n[b]);
        wasm[b].push(w[b]);
      }
      console.log(`round ${r + 1}: native ${n[1]} / ${n[10]} us, wasm ${w[1]} / ${w[10]} us per step (1 / 10 bots)`);
    }
    for (const b of ['1', '10']) {
      const nm = median(native[b]), wm = median(wasm[b]);
      console.log(`fixed step, ${b} bot(s): native ${nm.toFixed(1)} us, wasm ${wm.toFixed(1)} us, wasm/native ${(wm / nm).toFixed(2)}`);
    }

    // First frame after a load with an empty cache, and the bytes that load transferred (counted
    // at the server, once the service worker has cached the build too).
    const firsts = [], bytes = [];
    for (let r = 0; r < 5; r++) {
      server.resetCount();
      const { ctx, page } = await openGame(browser, server, { device: phone });
      firsts.push((await page.evaluate(() => window.ragbrawlStatus)).firstFrameMs);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      bytes.push(server.bytesSent());
      await ctx.close();
    }
    console.log(`first frame after load (empty cache): median ${median(firsts).toFixed(0)} ms of ${firsts.map((f) => f.toFixed(0)).join(', ')}`);
    console.log(`bytes sent for a first visit, gzip-compressed, service worker included: median ${median(bytes)} (${(median(bytes) / 1048576).toFixed(2)} MiB)`);
    {
      // A second visit: everything comes from the service worker's cache.
      const ctx = await browser.newContext(phone);
      const first = await openGame(browser, server, { context: ctx });
      await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      await first.page.close();
      server.resetCount();
      const again = await openGame(browser, server, { context: ctx });
      const ms = (await again.page.evaluate(() => window.ragbrawlStatus)).firstFrameMs;
      console.log(`second visit: first frame ${ms.toFixed(0)} ms, ${server.bytesSent()} bytes sent`);
      await ctx.close();
    }

    // Frames per second at 1280x720 in an autopiloted fight.
    const { ctx, page } = await openGame(browser, server, { device: desktop, query: '?autopilot=1' });
    await sleep(2000);
    const a = await query(page, 'state');
    const t0 = Date.now();
    await sleep(10000);
    const b = await query(page, 'state');
    const fps = ((b.frames - a.frames) * 1000) / (Date.now() - t0);
    console.log(`frames per second at ${b.width}x${b.height}: ${fps.toFixed(1)} (fixed steps per second ` +
      `${(((b.fixed_steps - a.fixed_steps) * 1000) / (Date.now() - t0)).toFixed(1)}; the game's own work ${b.frame_ms.toFixed(1)} ms a frame)`);
    await ctx.close();

    // A phone's CPU: the game's own work per frame (the state query's frame_ms, a mean over half a
    // second) in the autopiloted 10-bot fight at 1280x720 with Chromium slowing the CPU, sampled
    // every half second for 10 s after 3 s of warm-up.
    for (const rate of [4, 6]) {
      const run = await openGame(browser, server, { device: desktop, query: '?autopilot=1&bots=9' });
      const cdp = await run.ctx.newCDPSession(run.page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await sleep(3000);
      const samples = [];
      for (let i = 0; i < 20; i++) {
        await sleep(500);
        samples.push((await query(run.page, 'state')).frame_ms);
      }
      const goal = rate === 6 ? ' (goal: at most 8 ms)' : '';
      console.log(`game's own work per frame, 10-bot fight, CPU slowed ${rate}x: median ${median(samples).toFixed(1)} ms, ` +
        `range ${Math.min(...samples).toFixed(1)}-${Math.max(...samples).toFixed(1)} ms${goal}`);
      await run.ctx.close();
    }
  }
} finally {
  await browser.close();
  await server.stop();
}
