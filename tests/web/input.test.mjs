// Touch, mouse and keyboard reach the game as they do on the desktop: a finger drag steers the
// player through the floating joystick, two fingers steer the duel's two players, a mouse drag
// and the keyboard steer too.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser, desktop, openGame, phone, query, server, sleep, Touch, useBrowser, waitFrames, waitQuery, waitState } from './harness.mjs';

useBrowser();

test('a touch drag steers the player the way the finger goes', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: phone });
  try {
    await waitFrames(page, 20);
    const touch = await Touch.of(page);
    const { width, height } = phone.viewport;
    // Away from the menu buttons: the lower middle of the screen.
    const start = { x: width * 0.4, y: height * 0.75 };
    for (const dir of [1, -1]) {
      const before = await query(page, 'object:player/torso (0)');
      await touch.drag(start, { x: start.x + dir * 120, y: start.y });
      const held = await waitState(page, (s) => s.fire1[0] && s.joystick[0][0] * dir > 0.8, 'the joystick under the finger');
      assert.ok(Math.abs(held.joystick[0][1]) < 0.2, `level drag reads level (${held.joystick[0]})`);
      await waitQuery(page, 'object:player/torso (0)', (now) => (now.x - before.x) * dir > 1.5,
        `the player to go 1.5 m ${dir > 0 ? 'right' : 'left'} of x ${before.x}`);
      await touch.end();
      const released = await waitState(page, (s) => !s.fire1[0], 'Fire1 released with the finger');
      assert.deepEqual(released.joystick[0], [0, 0]);
    }
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('a touch the browser cancels lets go of the joystick, with no console error', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: phone });
  try {
    await waitFrames(page, 10);
    const touch = await Touch.of(page);
    const { width, height } = phone.viewport;
    const start = { x: width * 0.4, y: height * 0.75 };
    await touch.drag(start, { x: start.x + 120, y: start.y });
    await waitState(page, (s) => s.fire1[0] && s.joystick[0][0] > 0.8, 'the joystick under the finger');
    await touch.send('touchCancel', []);
    const released = await waitState(page, (s) => !s.fire1[0], 'Fire1 released by the cancel');
    assert.deepEqual(released.joystick[0], [0, 0]);
    await waitFrames(page, 5);
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('in the duel each half of the screen steers its own player, both at once', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: phone, query: '?scene=2' });
  try {
    await waitFrames(page, 10);
    const touch = await Touch.of(page);
    const { width, height } = phone.viewport;
    const left = { x: width * 0.25, y: height * 0.6, id: 1 };
    const right = { x: width * 0.75, y: height * 0.6, id: 2 };
    await touch.send('touchStart', [left]);
    await touch.send('touchStart', [left, right]);
    for (let i = 1; i <= 6; i++) {
      await sleep(30);
      await touch.send('touchMove', [{ ...left, y: left.y - 15 * i }, { ...right, y: right.y + 15 * i }]);
    }
    const both = await waitState(page, (s) => s.fire1[0] && s.fire1[1] && s.joystick[0][1] > 0.5 && s.joystick[1][1] < -0.5,
      'player 1 steering up and player 2 down');
    assert.ok(Math.abs(both.joystick[0][0]) < 0.2 && Math.abs(both.joystick[1][0]) < 0.2);
    await touch.end();
    await waitState(page, (s) => !s.fire1[0] && !s.fire1[1], 'both released');
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});

test('on a desktop browser the mouse and the keyboard steer', async () => {
  const { ctx, page, problems } = await openGame(browser, server, { device: desktop });
  try {
    await waitFrames(page, 10);
    await page.mouse.move(500, 500);
    await page.mouse.down();
    await page.mouse.move(500, 400, { steps: 5 });
    await waitState(page, (s) => s.fire1[0] && s.joystick[0][1] > 0.8, 'mouse drag steering up');
    await page.mouse.up();
    await waitState(page, (s) => !s.fire1[0], 'mouse released');

    const keys = [
      { key: 'KeyD', joystick: [1, 0] },
      { key: 'ArrowLeft', joystick: [-1, 0] },
      { key: 'KeyW', joystick: [0, 1] },
    ];
    for (const k of keys) {
      await page.keyboard.down(k.key);
      const s = await waitState(page, (st) => st.fire1[0] && st.joystick[0][0] === k.joystick[0] &&
        st.joystick[0][1] === k.joystick[1], `${k.key} steering`);
      assert.ok(s.fire1[0]);
      await page.keyboard.up(k.key);
      await waitState(page, (st) => !st.fire1[0], `${k.key} released`);
    }
    assert.deepEqual(problems, []);
  } finally {
    await ctx.close();
  }
});
