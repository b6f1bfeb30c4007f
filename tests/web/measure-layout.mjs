// The sizes a phone player meets, in CSS pixels (not a test): the UI scale, the hp and score
// caption texts, the menu's, pause overlay's and shop's buttons, the card's X and the notice's ×,
// at phone and tablet page sizes in both orientations.
//   node measure-layout.mjs        (RAGBRAWL_WEB_DIR picks the build)
import { launchBrowser, query, startServer, waitStarted, waitQuery } from './harness.mjs';

const pages = [
  { name: '412x915 @2.625', w: 412, h: 915, dpr: 2.625 },
  { name: '915x412 @2.625', w: 915, h: 412, dpr: 2.625 },
  { name: '360x640 @2', w: 360, h: 640, dpr: 2 },
  { name: '640x360 @2', w: 640, h: 360, dpr: 2 },
  { name: '844x390 @2', w: 844, h: 390, dpr: 2 },
  { name: '1024x768 @1', w: 1024, h: 768, dpr: 1 },
];
// Reference font sizes of the build before per-text sizes were reported (hp, score caption).
const legacyFont = { 'hud/hp': 30, 'hud/score_caption': 20 };

const server = await startServer();
const browser = await launchBrowser();
const size = (r, dpr) => (r ? `${(r.w / dpr).toFixed(1)}x${(r.h / dpr).toFixed(1)}` : '-');
try {
  const rows = [];
  for (const p of pages) {
    const device = { viewport: { width: p.w, height: p.h }, deviceScaleFactor: p.dpr, hasTouch: true, isMobile: true };
    const open = async (q) => {
      const ctx = await browser.newContext(device);
      await ctx.addInitScript(() => localStorage.setItem('ragbrawl/device', JSON.stringify({ runs: 10 })));
      const page = await ctx.newPage();
      await page.goto(server.url + q);
      await waitStarted(page);
      await waitQuery(page, 'state', (s) => s.width === Math.round(p.w * p.dpr) || s.width > 0, 'the canvas sized');
      return { ctx, page };
    };
    const font = async (page, path, scale) => {
      const r = await query(page, `ui:${path}`);
      if (r && r.texts && r.texts.length) return r.texts[0].px;
      return legacyFont[path] * scale;
    };
    const fight = await open('?seed=1');
    const hp = await query(fight.page, 'ui:hud/hp');
    const screen = await query(fight.page, 'screen');
    const scale = screen ? screen.ui_scale : hp.w / p.dpr / 240;
    const row = { page: p.name, scale: scale.toFixed(3) };
    row.hp_text = (await font(fight.page, 'hud/hp', scale)).toFixed(1);
    row.caption = (await font(fight.page, 'hud/score_caption', scale)).toFixed(1);
    for (const [k, path] of [['sound', 'menu/sound'], ['link', 'menu/link'], ['shop', 'menu/shop']])
      row[k] = size(await query(fight.page, `ui:${path}`), p.dpr);
    const st = await query(fight.page, 'state');
    row.card_x = screen ? size(screen.card.close, 1) : size(st.card_close, p.dpr);
    row.notice_x = await fight.page.evaluate(() => {
      document.getElementById('notice').hidden = false;
      document.getElementById('notice-text').textContent = 'A notice';
      const r = document.getElementById('notice-close').getBoundingClientRect();
      return `${r.width.toFixed(1)}x${r.height.toFixed(1)}`;
    });
    await fight.page.keyboard.press('Space');
    await waitQuery(fight.page, 'ui:pause/panel/card/resume', (r) => r !== null, 'the pause overlay');
    row.resume = size(await query(fight.page, 'ui:pause/panel/card/resume'), p.dpr);
    row.volume_pm = size(await query(fight.page, 'ui:pause/panel/card/volume/down'), p.dpr);
    row.volume_step = size(await query(fight.page, 'ui:pause/panel/card/volume/slider/step_4'), p.dpr);
    await fight.ctx.close();
    const shop = await open('?scene=1');
    row.buy = size(await query(shop.page, 'ui:board/hp_buy'), p.dpr);
    await shop.ctx.close();
    rows.push(row);
    console.log(JSON.stringify(row));
  }
  const keys = Object.keys(rows[0]);
  console.log(`| ${keys.join(' | ')} |`);
  console.log(`|${keys.map(() => '---').join('|')}|`);
  for (const r of rows) console.log(`| ${keys.map((k) => r[k]).join(' | ')} |`);
} finally {
  await browser.close();
  await server.stop();
}
