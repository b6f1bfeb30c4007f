// Layouts at phone, tablet and desktop page sizes in both orientations, read through the game's
// UI query: every text at least 12 CSS px high, every touch target at least 44x44 CSS px, both
// inside the page; the interstitial card laid out from its panel, its X a thumb's size; the
// notice's × too. With safe-area insets (emulated by the --ragbrawl-inset-* custom properties
// the page's probe reads), nothing the player reads or taps lies in an inset.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, query, server, useBrowser, waitQuery, waitStarted } from './harness.mjs';

useBrowser();

const kMinText = 12, kMinTarget = 44, kSlack = 0.05;

// Sizes from the smallest phone to a small laptop, each in both orientations, by pixel ratio.
const kRatios = [
  { dpr: 2, sizes: [[360, 640], [640, 360], [844, 390], [390, 844]] },
  { dpr: 2.625, sizes: [[412, 915], [915, 412]] },
  { dpr: 1, sizes: [[1024, 768], [768, 1024], [1280, 800], [800, 1280]] },
];
// What the player meets: the fight with its HUD and menu, the pause overlay, the shop, the duel.
const kStates = [
  { name: 'fight', query: '?seed=1' },
  { name: 'pause overlay', query: '?seed=1', enter: async (page) => {
    await page.keyboard.press('Space');
    await waitQuery(page, 'ui:pause/panel/card/resume', (r) => r !== null, 'the pause overlay');
  } },
  { name: 'shop', query: '?scene=1' },
  { name: 'duel', query: '?scene=2' },
];

function inside(r, box) {
  return r.x >= box.x - kSlack && r.y >= box.y - kSlack && r.x + r.w <= box.x + box.w + kSlack &&
    r.y + r.h <= box.y + box.h + kSlack;
}
function overlaps(a, b) {
  return Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5 && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5;
}

// Every fault of the game's UI on the page as it is now, one line each.
async function faults(page) {
  const screen = await query(page, 'screen');
  const { width, height } = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const ins = screen.insets;
  const safe = { x: ins.left, y: ins.top, w: width - ins.left - ins.right, h: height - ins.top - ins.bottom };
  const out = [];
  for (const o of await query(page, 'ui:*')) {
    const r = o.css;
    const backdrop = r.x <= 0 && r.y <= 0 && r.x + r.w >= width && r.y + r.h >= height;
    for (const t of o.texts) {
      if (t.px < kMinText - kSlack) out.push(`${o.path} "${t.text}": text ${t.px.toFixed(1)} px`);
    }
    if (o.button && !backdrop && (r.w < kMinTarget - kSlack || r.h < kMinTarget - kSlack)) {
      out.push(`${o.path}: target ${r.w.toFixed(1)}x${r.h.toFixed(1)} px`);
    }
    if ((o.button && !backdrop) || o.texts.length) {
      if (!inside(r, safe)) out.push(`${o.path}: outside the safe area ${JSON.stringify(safe)} at ${JSON.stringify(r)}`);
    }
  }
  const card = screen.card;
  if (card.close.w < kMinTarget || card.close.h < kMinTarget) out.push(`card X ${card.close.w}x${card.close.h} px`);
  for (const k of ['title_px', 'body_px', 'hint_px', 'tag_px']) {
    if (card[k] < kMinText - kSlack) out.push(`card ${k} ${card[k].toFixed(1)}`);
  }
  for (const k of ['title', 'body', 'hint']) {
    if (overlaps(card[k], card.close)) out.push(`card ${k} under its X`);
    if (!inside(card[k], card.panel)) out.push(`card ${k} outside its panel`);
  }
  if (!inside(card.panel, safe)) out.push('card outside the safe area');
  return out;
}

async function resizeTo(page, w, h, dpr) {
  await page.setViewportSize({ width: w, height: h });
  // The drawing buffer is the page's size times the pixel ratio, give or take a pixel of rounding.
  await waitQuery(page, 'screen', (s) => s && Math.abs(s.width - w * dpr) <= 1.5 && Math.abs(s.height - h * dpr) <= 1.5,
    `the game at ${w}x${h}`);
}

test('every page size from 360x640 to 1280x800, both orientations: readable texts, thumb-sized targets', async () => {
  const found = [];
  for (const { dpr, sizes } of kRatios) {
    for (const state of kStates) {
      const [w0, h0] = sizes[0];
      const ctx = await browser.newContext({ viewport: { width: w0, height: h0 }, deviceScaleFactor: dpr, hasTouch: true, isMobile: true });
      try {
        const page = await ctx.newPage();
        await page.goto(server.url + state.query);
        await waitStarted(page);
        if (state.enter) await state.enter(page);
        for (const [w, h] of sizes) {
          await resizeTo(page, w, h, dpr);
          for (const f of await faults(page)) found.push(`${state.name} at ${w}x${h} @${dpr}: ${f}`);
        }
      } finally {
        await ctx.close();
      }
    }
  }
  assert.deepEqual(found, []);
});

test('safe-area insets reach the game, which keeps every readout and button out of them', async () => {
  const cases = [
    { name: 'portrait notch and home bar', size: [412, 915], insets: { top: 47, right: 0, bottom: 34, left: 0 } },
    { name: 'landscape notch on the left', size: [915, 412], insets: { top: 0, right: 47, bottom: 21, left: 47 } },
  ];
  for (const c of cases) {
    for (const state of kStates) {
      const ctx = await browser.newContext({ viewport: { width: c.size[0], height: c.size[1] }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true });
      try {
        const page = await ctx.newPage();
        await page.goto(server.url + state.query);
        await waitStarted(page);
        await page.evaluate((ins) => {
          for (const [side, px] of Object.entries(ins)) document.documentElement.style.setProperty(`--ragbrawl-inset-${side}`, `${px}px`);
          window.dispatchEvent(new Event('resize'));
        }, c.insets);
        const near = (a, b) => Math.abs(a - b) < 0.1;
        const screen = await waitQuery(page, 'screen', (s) => ['top', 'right', 'bottom', 'left'].every((k) => near(s.insets[k], c.insets[k])),
          `the insets of ${c.name}`);
        assert.ok(screen.ui_scale >= 0.5, `${c.name}: scale ${screen.ui_scale}`);
        if (state.enter) await state.enter(page);
        assert.deepEqual(await faults(page), [], `${state.name} with ${c.name}`);
        // The notice keeps its × a thumb's size, above the home bar.
        const notice = await page.evaluate(() => {
          document.getElementById('notice-text').textContent = 'Progress is not being saved.';
          document.getElementById('notice').hidden = false;
          const b = document.getElementById('notice-close').getBoundingClientRect();
          const n = document.getElementById('notice').getBoundingClientRect();
          return { w: b.width, h: b.height, bottom: n.bottom, height: innerHeight };
        });
        assert.ok(notice.w >= kMinTarget && notice.h >= kMinTarget, `${c.name}: notice × ${notice.w}x${notice.h}`);
        assert.ok(notice.bottom <= notice.height - c.insets.bottom, `${c.name}: the notice clears the bottom inset`);
      } finally {
        await ctx.close();
      }
    }
  }
});
