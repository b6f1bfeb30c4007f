// Shared pieces of the browser tests: a local server for the build, headless Chromium with
// phone emulation, the game's query, touch input through the DevTools protocol, and a small PNG
// reader for looking at screenshots.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '..', '..');
export const buildDir = resolve(process.env.RAGBRAWL_WEB_DIR || join(root, 'build-web'));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves the build (or the folder `dir`) on 127.0.0.1 at a free port; stop() ends the server.
// With `count`, the server logs the bytes of every response and bytesSent() adds them up.
export async function startServer({ count = false, dir = buildDir } = {}) {
  if (!existsSync(join(buildDir, 'index.html'))) {
    throw new Error(`no web build in ${buildDir}: run tools/web.sh --build-only`);
  }
  const work = mkdtempSync(join(tmpdir(), 'ragbrawl-serve-'));
  const ready = join(work, 'url');
  const countFile = join(work, 'count');
  const server = spawn('python3', [join(root, 'tools', 'web-serve.py'), '--port', '0', '--ready-file', ready,
    ...(count ? ['--count', countFile] : []), dir],
    { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, RAGBRAWL_SERVE_QUIET: '1' } });
  let stderr = '';
  server.stderr.on('data', (d) => { stderr += d; });
  for (let i = 0; i < 100 && !existsSync(ready); i++) {
    if (server.exitCode !== null) throw new Error(`web server ended: ${stderr}`);
    await sleep(50);
  }
  if (!existsSync(ready)) {
    server.kill();
    throw new Error(`web server did not start: ${stderr}`);
  }
  const url = readFileSync(ready, 'utf8');
  return {
    url,
    bytesSent() {
      if (!existsSync(countFile)) return 0;
      return readFileSync(countFile, 'utf8').split('\n').filter(Boolean).reduce((a, l) => a + Number(l.split(' ').pop()), 0);
    },
    resetCount() { rmSync(countFile, { force: true }); },
    async stop() {
      if (server.exitCode === null) {
        server.kill();
        await new Promise((r) => server.once('exit', r));
      }
      rmSync(work, { recursive: true, force: true });
    },
  };
}

function chromiumPath() {
  if (process.env.RAGBRAWL_CHROMIUM) return process.env.RAGBRAWL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error('no Chromium on PATH (install Debian\'s chromium, or set RAGBRAWL_CHROMIUM)');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      // WebGL without a GPU.
      '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
      // Nothing outside this machine: no background connections, updates or sync.
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic',
    ],
  });
}

// The server and the browser one test file shares: useBrowser() at its top starts them before
// its tests and closes them after; `server` and `browser` are then set.
export let server, browser;
export function useBrowser() {
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });
}

// A landscape phone: touch, mobile viewport, two device pixels per CSS pixel.
export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
export const desktop = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };

// Opens the game in a fresh context, gets past the start screen and waits for the first frame
// (or the page's error). `problems` collects console errors and uncaught page errors. With
// `waitFrame` false it returns at once; with `start` false it stops at the start screen.
export async function openGame(browser, server,
  { device = phone, query = '', context = null, waitFrame = true, start = true } = {}) {
  const ctx = context || (await browser.newContext(device));
  const page = await ctx.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.goto(server.url + query);
  if (waitFrame && start) await waitStarted(page);
  else if (waitFrame) await waitStartScreen(page);
  return { ctx, page, problems };
}

// Waits for the start screen (the game loaded and waiting for its tap) or the page's error.
export async function waitStartScreen(page) {
  await page.waitForFunction(() => window.ragbrawlStatus &&
    (window.ragbrawlStatus.startedMs !== null || window.ragbrawlStatus.error !== null), null, { timeout: 30000 });
}

// Starts the game from its start screen with a mouse click, which asks for no full screen
// (tests that mean the phone's tap tap it themselves), and waits for the first frame. The whole
// screen takes the tap; the click goes to its title, which no notice from below covers.
export async function waitStarted(page) {
  await waitStartScreen(page);
  if (await page.isVisible('#start')) await page.click('#start .title');
  await page.waitForFunction(() => window.ragbrawlStatus &&
    (window.ragbrawlStatus.firstFrameMs !== null || window.ragbrawlStatus.error !== null), null, { timeout: 30000 });
}

// A phone's context in the shared browser whose pages first run `init`, an init script.
export async function phoneWith(init) {
  const ctx = await browser.newContext(phone);
  if (init) await ctx.addInitScript(init);
  return ctx;
}

// Whether the scene object at `path` is there and active.
export async function active(page, path) {
  const o = await query(page, `object:${path}`);
  return !!(o && o.active);
}

export async function pageStatus(page) {
  return page.evaluate(() => window.ragbrawlStatus);
}

export async function query(page, what) {
  return page.evaluate((w) => window.Module.ragbrawlQuery(w), what);
}

// Waits until `predicate(state)` holds for the game's "state" query.
export async function waitState(page, predicate, what = 'the game', timeout = 15000) {
  const end = Date.now() + timeout;
  let state;
  while (Date.now() < end) {
    state = await query(page, 'state');
    if (predicate(state)) return state;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(state)}`);
}

// Waits until `predicate(answer)` holds for the game's query `what`; returns that answer.
export async function waitQuery(page, what, predicate, description, timeout = 15000) {
  const end = Date.now() + timeout;
  let answer;
  while (Date.now() < end) {
    answer = await query(page, what);
    if (predicate(answer)) return answer;
    await sleep(50);
  }
  throw new Error(`timed out after ${timeout} ms waiting for ${description}; last ${what}: ${JSON.stringify(answer)}`);
}

export async function waitFrames(page, frames) {
  const start = (await query(page, 'state')).frames;
  return waitState(page, (s) => s.frames >= start + frames, `${frames} frames`);
}

// The page hidden or shown, as a phone does when the player switches apps.
export async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Centre of a UI object in CSS pixels (the game reports drawable pixels).
export async function uiCenter(page, path) {
  const r = await query(page, `ui:${path}`);
  if (!r) throw new Error(`no active UI object ${path}`);
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  return { x: (r.x + r.w / 2) / dpr, y: (r.y + r.h / 2) / dpr, rect: r };
}

export async function tapUi(page, touch, path) {
  const { x, y } = await uiCenter(page, path);
  await touch.tap(x, y);
}

// Touches through the DevTools protocol, as a phone's touch screen sends them.
export class Touch {
  constructor(cdp) { this.cdp = cdp; }
  static async of(page) { return new Touch(await page.context().newCDPSession(page)); }
  async send(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0 })) });
  }
  async tap(x, y) {
    await this.send('touchStart', [{ x, y }]);
    await sleep(60);
    await this.send('touchEnd', []);
  }
  // Drags one finger from `from` to `to` in `steps` moves, then holds it there.
  async drag(from, to, { id = 0, steps = 8, stepMs = 30 } = {}) {
    await this.send('touchStart', [{ ...from, id }]);
    for (let i = 1; i <= steps; i++) {
      await sleep(stepMs);
      await this.send('touchMove', [{ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps, id }]);
    }
  }
  async end() { await this.send('touchEnd', []); }
}

// Pixels of a PNG screenshot: { width, height, rgba(x, y) }. Reads the 8-bit RGB/RGBA
// non-interlaced images that Chromium writes.
export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, colorType = 0;
  const data = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG layout');
      colorType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + len;
  }
  const channels = colorType === 6 ? 4 : colorType === 2 ? 3 : 0;
  if (!channels) throw new Error(`unsupported PNG colour type ${colorType}`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? px[y * stride + i - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? px[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + i] = v & 255;
    }
  }
  return {
    width,
    height,
    rgba(x, y) {
      const o = y * stride + x * channels;
      return [px[o], px[o + 1], px[o + 2], channels === 4 ? px[o + 3] : 255];
    },
  };
}

// Distinct colours (quantised) and the share of bright pixels inside a rectangle of an image.
export function regionStats(img, { x = 0, y = 0, w = img.width, h = img.height } = {}) {
  const colours = new Set();
  let bright = 0, n = 0;
  for (let j = Math.max(0, Math.floor(y)); j < Math.min(img.height, y + h); j += 2) {
    for (let i = Math.max(0, Math.floor(x)); i < Math.min(img.width, x + w); i += 2) {
      const [r, g, b] = img.rgba(i, j);
      colours.add((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
      if (r > 200 && g > 200 && b > 200) bright++;
      n++;
    }
  }
  return { colours: colours.size, brightShare: n ? bright / n : 0 };
}
