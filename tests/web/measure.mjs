// The web build's figures for the README (run by tools/web-bench.sh; not a test): the fight
// step in WebAssembly beside the native program, the first frame after a load, the bytes a
// load transfers, frames per second at 1280x720, and the game's own work per frame with the CPU
// slowed 4x and 6x (a phone's), all in headless Chromium.
//   node measure.mjs NATIVE_BENCH [ROUNDS]
import { execFileSync } from 'node:child_process';
import { desktop, launchBrowser, openGame, phone, query, sleep, startServer } from './harness.mjs';

const nativeBench = process.argv[2];
const rounds = Number(process.argv[3] || 3);
if (!nativeBench || !(rounds >= 1)) {
  console.error('usage: node measure.mjs NATIVE_BENCH [ROUNDS]');
  process.exit(2);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const parseSteps = (text) => Object.fromEntries([...text.matchAll(/bots=(\d+) us_per_step=([\d.]+)/g)].map((m) => [m[1], +m[2]]));

const server = await startServer({ count: true });
const browser = await launchBrowser();
try {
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
} finally {
  await browser.close();
  await server.stop();
}
