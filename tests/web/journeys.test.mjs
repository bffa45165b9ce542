// The web page's journeys in headless Chromium: what a player does in the page, from loading to QUIT, read back from the canvas.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { chromium, devices } from 'playwright-core';
import {
  CHROMIUM, CHROMIUM_ARGS, GAME_COLUMN, HEIGHT, LETTER_KEYS, MENU_COLUMN, PAGE_DIR, Player, REPO, SLOTS, WIDTH, COLUMN_LEFT,
  DOWN, LEFT, RIGHT, UP, cacheNames, canvasPixels, decodePng, launch, look, menu, openGame, press, sameColumn,
  savedSettings, serviceWorkerReady, sleep, startServer, waitFor, win,
} from './harness.mjs';

let server;
let browser;

before(async () => {
  assert.ok(existsSync(path.join(PAGE_DIR, 'index.html')), `no page in ${PAGE_DIR}: run tools/build_web.sh first`);
  server = await startServer();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.stop();
});

// The canvas pixel (drawing coordinates) as a point of the page.
async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + ((win(x) + 0.5) * box.width) / WIDTH, y: box.y + ((win(y) + 0.5) * box.height) / HEIGHT };
}

async function clickAt(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// The middle of a column button.
const clickButton = (page, top) => clickAt(page, COLUMN_LEFT + 75, top + 17);

function keysPlayer(page) {
  return new Player(page, (direction) => press(page, LETTER_KEYS.get(direction)));
}

// A game from the menu's START with the keyboard: the snake eats once and
// runs into a wall. The score the game-over screen shows is a record.
async function scoreOnce(player) {
  await player.newGame();
  assert.ok((await player.huntFood()) > 0, 'the snake died before it ate');
  await player.runIntoWall();
}

// The desktop menu (RGB) against the web's (RGBA): every pixel in place,
// but the title, which wanders over the board, as the box its pixels fill.
function compareWithDesktop(desktop, web, what) {
  const rgb = (img, x, y, stride) => { const i = (y * WIDTH + x) * stride; return (img[i] << 16) | (img[i + 1] << 8) | img[i + 2]; };
  const board = (x, y) => x >= win(4) && x < win(597) && y >= win(4) && y < win(597);
  const differ = [];
  const boxes = [[], []];
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const d = rgb(desktop, x, y, 3);
      const w = rgb(web, x, y, 4);
      if (board(x, y)) {
        if (d !== 0) boxes[0].push([x, y]);
        if (w !== 0) boxes[1].push([x, y]);
      } else if (d !== w && differ.length < 10) {
        differ.push(`(${x}, ${y}): desktop ${d.toString(16)}, web ${w.toString(16)}`);
      }
    }
  }
  assert.deepEqual(differ, [], `pixels outside the board differ in ${what}`);
  const bounds = (pts) => pts.reduce((b, [x, y]) => [Math.min(b[0], x), Math.min(b[1], y), Math.max(b[2], x), Math.max(b[3], y)],
    [WIDTH, HEIGHT, -1, -1]);
  const [dBox, wBox] = boxes.map(bounds);
  assert.ok(dBox[2] >= 0 && wBox[2] >= 0, `a title on both boards (${what})`);
  assert.deepEqual([dBox[2] - dBox[0], dBox[3] - dBox[1]], [wBox[2] - wBox[0], wBox[3] - wBox[1]], `the title boxes differ in size in ${what}`);
  let titleDiffers = 0;
  for (let y = 0; y <= dBox[3] - dBox[1]; y++) {
    for (let x = 0; x <= dBox[2] - dBox[0]; x++) {
      if (rgb(desktop, dBox[0] + x, dBox[1] + y, 3) !== rgb(web, wBox[0] + x, wBox[1] + y, 4)) titleDiffers++;
    }
  }
  assert.equal(titleDiffers, 0, `pixels of the title differ in ${what}`);
}

// The page's menu equals the desktop game's, started with gameArgs, both
// read back from the canvas and in a screenshot of the whole page (nothing
// of the page over it: the pointer has not moved); the browser's language
// is locale.
async function menuMatchesDesktop(t, { locale = 'en-US', gameArgs = [] } = {}) {
  const linuxGame = process.env.SNAKE3_GAME || path.join(REPO, 'build', 'snake3');
  if (!existsSync(linuxGame)) {
    t.skip(`no desktop game at ${linuxGame} to compare with (build it, or set SNAKE3_GAME)`);
    return;
  }
  const scratch = mkdtempSync(path.join(tmpdir(), 'snake3-desktop-menu-'));
  try {
    const shot = path.join(scratch, 'menu.rgb');
    const run = spawnSync('python3', [path.join(REPO, 'tests', 'web', 'desktop_menu.py'), linuxGame, shot, ...gameArgs],
      { encoding: 'utf8', timeout: 120000 });
    assert.equal(run.status, 0, `the desktop game's menu could not be read: ${run.stderr}`);
    const desktop = readFileSync(shot);

    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT }, locale });
    const { page } = await openGame(context, server.url);
    await menu(page);
    // A tab of exactly 814 x 630 shows the canvas pixel for pixel.
    assert.deepEqual(await page.locator('#canvas').boundingBox(), { x: 0, y: 0, width: WIDTH, height: HEIGHT });
    compareWithDesktop(desktop, await canvasPixels(page), 'the canvas');
    const screenshot = decodePng(await page.screenshot({ animations: 'disabled', caret: 'initial' }));
    assert.deepEqual([screenshot.width, screenshot.height], [WIDTH, HEIGHT]);
    compareWithDesktop(desktop, screenshot.rgba, 'the screenshot');
    await context.close();
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

describe('web page', () => {
  test('the menu equals the desktop game\'s, read back from the canvas and in a screenshot of the page', (t) => menuMatchesDesktop(t));

  test('the page\'s own texts follow the browser\'s language, as the game\'s do', async () => {
    const cases = [['de-DE', 'Vollbild (F11)', 'de'], ['pt-BR', 'Tela cheia (F11)', 'pt-BR'], ['fr-CA', 'Plein écran (F11)', 'fr'],
      ['en-GB', 'Full screen (F11)', 'en']];
    for (const [locale, title, lang] of cases) {
      const context = await browser.newContext({ locale, viewport: { width: WIDTH, height: HEIGHT } });
      const { page, messages } = await openGame(context, server.url);
      await menu(page);
      assert.equal(await page.locator('#full').getAttribute('title'), title, locale);
      assert.equal(await page.evaluate(() => document.documentElement.lang), lang, locale);
      assert.deepEqual(messages, [], locale);
      await context.close();
    }
  });

  test('a browser that prefers German shows the menu in German, as the desktop game does with --language de',
    (t) => menuMatchesDesktop(t, { locale: 'de-DE', gameArgs: ['--language', 'de'] }));

  test('a game by keyboard alone, PLAY AGAIN, the record kept over a reload, then QUIT without a console complaint', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1000, height: 700 } });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    // Keys the game keeps: the page must not scroll for them.
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // START, highlighted by Down
    const player = keysPlayer(page);
    await scoreOnce(player);
    const record = (await savedSettings(page)).highScore;
    assert.ok(record > 0, 'the record was saved');
    await press(page, 'Tab');  // the highlight on PLAY AGAIN
    await press(page, 'Space');
    await player.newGame();
    await player.runIntoWall();
    await press(page, 'Tab');  // PLAY AGAIN
    await press(page, 'Tab');  // WATCH REPLAY
    await press(page, 'Tab');
    await press(page, 'Tab');
    await press(page, 'Enter');  // BACK TO MENU, after PLAY AGAIN and WATCH REPLAY
    await menu(page);
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0], 'the page scrolled');

    await page.reload();
    await menu(page);
    assert.equal((await savedSettings(page)).highScore, record, 'the record after a reload');

    // QUIT by keyboard: the first Up shows the highlight on START, the
    // second takes it round to QUIT.
    await press(page, 'ArrowUp');
    await press(page, 'ArrowUp');
    await press(page, 'Enter');
    await waitFor(async () => (await look(page)).farewell, 'the farewell');
    await page.waitForSelector('#thanks', { state: 'visible', timeout: 30000 });
    assert.match(await page.locator('#thanks').innerText(), /Thanks for playing/);
    assert.equal(await page.locator('#again').getAttribute('href'), './');
    assert.deepEqual(messages, [], 'console errors or warnings');
    await context.close();
  });

  test('START by a mouse click in a scaled page', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1280, height: 720 } });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    const box = await page.locator('#canvas').boundingBox();
    assert.ok(Math.abs(box.height - 720) < 1 && Math.abs(box.x - (1280 - box.width) / 2) < 1, 'the picture fills the height, centred');
    await clickButton(page, SLOTS[0]);
    await waitFor(async () => sameColumn((await look(page)).column, GAME_COLUMN), 'the game after START');
    assert.deepEqual(messages, []);
    await context.close();
  });

  test('leaving the window pauses play', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    const { page } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    await clickButton(page, SLOTS[0]);
    const player = keysPlayer(page);
    await player.newGame();
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    // The pause shows its legend, and the snake stands still.
    const paused = await waitFor(async () => { const l = await look(page); return l.legend === 0xff5555 && l; }, 'the pause');
    await sleep(500);
    assert.deepEqual((await look(page)).cells, paused.cells, 'the snake moved during the pause');
    await context.close();
  });

  test('an instantaneous key press as the first key starts the snake', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    // Down and up within one moment: no pass of the game sees the key held.
    const player = new Player(page, (direction) => page.keyboard.press(LETTER_KEYS.get(direction)));
    for (let game = 0; game < 3; game++) {
      await clickButton(page, SLOTS[0]);  // START
      await player.newGame();  // waits for the snake's first step
      await clickButton(page, SLOTS[4]);  // BACK TO MENU
      await menu(page);
    }
    assert.deepEqual(messages, []);
    await context.close();
  });

  test('a game by touch on a Pixel 7 held sideways: the picture fills the height, taps click, swipes steer', async () => {
    const context = await browser.newContext({ ...devices['Pixel 7 landscape'], serviceWorkers: 'block' });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    const cdp = await context.newCDPSession(page);
    await menu(page);
    const box = await page.locator('#canvas').boundingBox();
    assert.ok(Math.abs(box.height - 360) < 1 && box.y >= 0 && box.x > 0, `the picture fills the height: ${JSON.stringify(box)}`);
    assert.equal(await page.locator('#turn').isVisible(), false, 'no advice to turn a phone held sideways');
    const tap = async (top) => { const p = await pagePoint(page, COLUMN_LEFT + 75, top + 17); await page.touchscreen.tap(p.x, p.y); };
    const swipe = async (direction) => {
      const from = await pagePoint(page, 300, 300);
      const to = await pagePoint(page, 300 + direction[0] * 80, 300 + direction[1] * 80);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
      for (let i = 1; i <= 4; i++) {
        const p = { x: from.x + ((to.x - from.x) * i) / 4, y: from.y + ((to.y - from.y) * i) / 4 };
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await tap(SLOTS[0]);  // START
    const player = new Player(page, swipe);
    await player.newGame();
    assert.ok((await player.huntFood()) > 0, 'the snake died before it reached the food');
    // A square by swipes, turning clockwise: every direction steers.
    const round = [RIGHT, DOWN, LEFT, UP];
    const from = round.indexOf(player.direction);
    for (const d of [1, 2, 3].map((i) => round[(from + i) % 4])) {
      await player.steer(d);
      await waitFor(async () => (await player.observe()) && player.direction === d, `the snake turned by a swipe`);
    }
    await player.runIntoWall();
    await tap(SLOTS[0]);  // PLAY AGAIN
    await player.newGame();
    assert.deepEqual(messages, []);
    await context.close();
  });

  test('the record survives a browser restart, and a second tab never lowers it', async () => {
    const profile = mkdtempSync(path.join(tmpdir(), 'snake3-profile-'));
    let context = null;
    try {
      const open = () => chromium.launchPersistentContext(profile, { executablePath: CHROMIUM, headless: true,
        args: CHROMIUM_ARGS, viewport: { width: WIDTH, height: HEIGHT }, serviceWorkers: 'block' });
      context = await open();
      const first = await openGame(context, server.url, { testLevel: true });
      const second = await openGame(context, server.url, { testLevel: true });
      await menu(first.page);
      await menu(second.page);
      // The first tab sets a record; the second, loaded before it with no
      // record, then saves an option: its save keeps the record.
      await first.page.bringToFront();  // a tab behind another is hidden, and its game paused
      await clickButton(first.page, SLOTS[0]);
      await scoreOnce(keysPlayer(first.page));
      const record = (await savedSettings(first.page)).highScore;
      assert.ok(record > 0);
      const level = (await savedSettings(second.page)).difficulty;
      await second.page.bringToFront();
      await clickButton(second.page, SLOTS[1]);  // OPTIONS
      await waitFor(async () => sameColumn((await look(second.page)).column, [false, false, false, false, true]), 'the options');
      await clickAt(second.page, 525, 150);  // the level's ">"
      await clickButton(second.page, SLOTS[4]);  // BACK, which saves the options
      const saved = await waitFor(async () => { const v = await savedSettings(second.page); return v.difficulty !== level && v; },
        'the option saved');
      assert.equal(saved.highScore, record, "the second tab's save lowered the record");
      await context.close();

      context = await open();
      const again = await openGame(context, server.url);
      await menu(again.page);
      assert.equal((await savedSettings(again.page)).highScore, record, 'the record after the browser restarted');
      assert.deepEqual(again.messages, []);
    } finally {
      await context?.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

  test('where storage is refused the game plays on and says SAVING FAILED', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    // A private window that forbids storage: IndexedDB throws.
    await context.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('storage is off', 'SecurityError'); } });
    });
    const { page, messages } = await openGame(context, server.url);
    await menu(page);
    const panelInk = () => page.evaluate(() => {
      const data = new Uint32Array(window.snake3Pixels().buffer);
      for (let y = 20; y < 260; y++) for (let x = 640; x < 770; x++) if ((data[y * 814 + x] & 0xffffff) !== 0) return true;
      return false;
    });
    assert.equal(await panelInk(), false, 'the menu starts with an empty panel');
    await clickButton(page, SLOTS[1]);  // OPTIONS
    await waitFor(async () => sameColumn((await look(page)).column, [false, false, false, false, true]), 'the options');
    await clickAt(page, 525, 150);  // the level's ">"
    await clickButton(page, SLOTS[4]);  // BACK, whose save fails
    await menu(page);
    await waitFor(panelInk, 'the notice in the panel');
    assert.ok(messages.some((m) => /settings not saved: .*refused to store it/.test(m)), messages.join('\n'));
    // and plays on
    await clickButton(page, SLOTS[0]);
    await waitFor(async () => sameColumn((await look(page)).column, GAME_COLUMN), 'a game');
    await context.close();
  });

  test('F11 switches the page to full screen and back, and display.conf keeps it', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1024, height: 768 } });
    const { page, messages } = await openGame(context, server.url);
    await menu(page);
    await press(page, 'F11');
    await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 30000 });
    const conf = () => page.evaluate(() => {
      try { return FS.readFile('/home/web_user/.config/snake3/display.conf', { encoding: 'utf8' }); } catch (e) { return ''; }  // eslint-disable-line no-undef
    });
    await waitFor(async () => /fullscreen = yes/.test(await conf()), 'display.conf saying full screen');
    await press(page, 'F11');
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 30000 });
    await waitFor(async () => /fullscreen = no/.test(await conf()), 'display.conf saying window');
    await press(page, 'F11');
    await waitFor(async () => /fullscreen = yes/.test(await conf()), 'display.conf saying full screen again');
    // The next visit reads it without a word (a file the game made unreadable would be told).
    await page.reload();
    await menu(page);
    assert.match(await conf(), /fullscreen = yes/);
    // The page's control does what F11 does (over a picture that fills the
    // tab, it shows while the mouse moves).
    await page.mouse.move(300, 300);
    await page.mouse.move(310, 310);
    await page.click('#full');
    await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 30000 });
    await page.evaluate(() => document.exitFullscreen());
    assert.deepEqual(messages, []);
    await context.close();
  });

  test('a data file that fails to load shows one readable line', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    const page = await context.newPage();
    await page.route(/\/snake3\.data(\?|$)/, (route) => route.fulfill({ status: 404, body: 'gone' }));
    await page.goto(server.url);
    const line = await waitFor(async () => {
      const s = page.locator('#status');
      return (await s.getAttribute('class')) === 'error' && (await s.innerText());
    }, 'the error line');
    assert.match(line, /could not load its data file/);
    assert.equal(await page.locator('#canvas').isVisible(), false);
    await context.close();
  });

  test('a garbled or missing sounds file leaves the game silent, and playing', async () => {
    for (const answer of [{ status: 200, body: 'not the sounds' }, { status: 404, body: 'gone' }]) {
      const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
      await context.route(/\/snake3-sounds\.data(\?|$)/, (route) => route.fulfill(answer));
      const said = [];
      context.on('console', (m) => said.push(m.text()));
      const { page, messages } = await openGame(context, server.url);
      await menu(page);
      await waitFor(() => said.some((line) => /snake3-sounds\.data did not load/.test(line)), `the line about the sounds (${answer.status})`);
      assert.equal(await page.evaluate(() => FS.analyzePath('/usr/share/snake3/RESOURCES/SOUNDS').exists), false);  // eslint-disable-line no-undef
      await clickButton(page, SLOTS[0]);  // START
      await waitFor(async () => sameColumn((await look(page)).column, GAME_COLUMN), 'a game');
      assert.deepEqual(messages.filter((m) => !/Failed to load resource/.test(m)), []);
      await context.close();
    }
  });

  test('the page stays within 3 MB compressed', () => {
    const files = readdirSync(PAGE_DIR).filter((f) => !f.startsWith('.') && statSync(path.join(PAGE_DIR, f)).isFile());
    for (const f of ['index.html', 'shell.js', 'snake3.js', 'snake3.wasm', 'snake3.data', 'snake3-sounds.data', 'snake3-lang-ja.js',
      'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png']) assert.ok(files.includes(f), f);
    const gz = files.reduce((sum, f) => sum + gzipSync(readFileSync(path.join(PAGE_DIR, f)), { level: 9 }).length, 0);
    assert.ok(gz <= 3 * 1024 * 1024, `${gz} bytes compressed`);
  });
});

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The picture's buttons as boxes of the page.
async function buttonBoxes(page) {
  const boxes = [];
  for (const top of SLOTS) {
    const a = await pagePoint(page, COLUMN_LEFT - 1, top - 1);
    const b = await pagePoint(page, COLUMN_LEFT + 151, top + 36);
    boxes.push({ x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y });
  }
  return boxes;
}

// The page's folder copied, as a host would hold it (without the build's own files).
function copyPage(to) {
  cpSync(PAGE_DIR, to, { recursive: true, filter: (from) => from === PAGE_DIR || !path.basename(from).startsWith('.') });
}

describe('the page as an app', () => {
  test('nothing of the page lies over the picture: the full-screen control keeps to a margin, or to the corner free of buttons while the pointer moves', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1280, height: 720 } });
    const { page, messages } = await openGame(context, server.url);
    await menu(page);
    const full = page.locator('#full');
    const canvas = page.locator('#canvas');
    // Margins beside the picture: the control sits in one, always shown.
    assert.ok(await full.isVisible(), 'the control shows in a margin');
    assert.equal(overlap(await full.boundingBox(), await canvas.boundingBox()), false, 'the control lies on the picture');

    // A picture that fills the tab: no control until the pointer moves.
    for (const size of [{ width: WIDTH, height: HEIGHT }, { width: 1628, height: 1262 }]) {
      await page.setViewportSize(size);
      await waitFor(async () => !(await full.isVisible()), `no control over a picture that fills ${size.width} x ${size.height}`);
      await page.mouse.move(size.width / 3, size.height / 3);
      await page.mouse.move(size.width / 3 + 10, size.height / 3 + 10);
      await waitFor(() => full.isVisible(), 'the control with the moving pointer');
      const box = await full.boundingBox();
      const picture = await canvas.boundingBox();
      assert.ok(box.x >= picture.x && box.y >= picture.y && box.x + box.width <= picture.x + picture.width &&
        box.y + box.height <= picture.y + picture.height, 'the control within the picture');
      for (const button of await buttonBoxes(page)) assert.equal(overlap(box, button), false, 'the control on a button of the picture');
      await waitFor(async () => !(await full.isVisible()), 'the control gone once the pointer rests', 5000);
    }
    assert.deepEqual(messages, []);
    await context.close();
  });

  test('a Pixel 7 held upright: the picture fits the width, one line suggests turning it, and taps never zoom', async () => {
    const context = await browser.newContext({ ...devices['Pixel 7'], serviceWorkers: 'block' });
    const { page, messages } = await openGame(context, server.url);
    await menu(page);
    const viewport = page.viewportSize();
    const picture = await page.locator('#canvas').boundingBox();
    assert.ok(Math.abs(picture.width - viewport.width) < 1 && picture.x >= 0, `the picture fits the width: ${JSON.stringify(picture)}`);
    const turn = page.locator('#turn');
    assert.ok(await turn.isVisible(), 'the advice to turn the phone');
    assert.match(await turn.innerText(), /^Turn your phone sideways/);
    const line = await turn.boundingBox();
    assert.ok(line.y >= picture.y + picture.height && line.y + line.height <= viewport.height, 'the line under the picture');
    // A double tap and a pinch on the page neither zoom nor scroll it.
    const cdp = await context.newCDPSession(page);
    const x = viewport.width / 2;
    const y = picture.y + picture.height + 40;
    for (let i = 0; i < 2; i++) await page.touchscreen.tap(x, y);
    await cdp.send('Input.synthesizePinchGesture', { x, y, scaleFactor: 2, gestureSourceType: 'touch' });
    await sleep(300);
    assert.deepEqual(await page.evaluate(() => [window.visualViewport.scale, window.scrollX, window.scrollY]), [1, 0, 0]);
    // (Chromium says when a pinch's touch events could not be cancelled.)
    assert.deepEqual(messages.filter((m) => !/Ignored attempt to cancel a touch/.test(m)), []);
    await context.close();
  });

  test('installable: its manifest and icons, a service worker, no installability error', async () => {
    // A profile of its own: nothing installs from an incognito context.
    const profile = mkdtempSync(path.join(tmpdir(), 'snake3-profile-'));
    const context = await chromium.launchPersistentContext(profile, { executablePath: CHROMIUM, headless: true,
      args: CHROMIUM_ARGS, viewport: { width: WIDTH, height: HEIGHT } });
    const { page, messages } = await openGame(context, server.url);
    await menu(page);
    await serviceWorkerReady(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.equal(manifest.background_color, '#000000');
    assert.equal(manifest.theme_color, '#000000');
    const icons = new Map(manifest.icons.map((icon) => [`${icon.sizes} ${icon.purpose}`, icon.src]));
    for (const [key, size] of [['192x192 any', 192], ['512x512 any', 512], ['512x512 maskable', 512]]) {
      assert.ok(icons.has(key), `an icon ${key}`);
      const png = decodePng(await (await page.request.get(new URL(icons.get(key), server.url).href)).body());
      assert.deepEqual([png.width, png.height], [size, size], icons.get(key));
    }
    // The tab's icon is the same picture.
    assert.equal(await page.locator('link[rel=icon]').getAttribute('href'), icons.get('192x192 any'));
    assert.deepEqual(messages, []);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  });

  test('after one visit the game loads and plays with the server gone', async () => {
    const own = await startServer(PAGE_DIR);
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    try {
      const { page, messages } = await openGame(context, own.url);
      await menu(page);
      await serviceWorkerReady(page);
      const build = await page.evaluate(() => document.documentElement.dataset.build);
      assert.deepEqual(await cacheNames(page), [`snake3-${build}`], 'one cache, named for the build');
      own.stop();
      await page.reload();
      await menu(page);
      await clickButton(page, SLOTS[0]);  // START
      const game = await waitFor(async () => { const l = await look(page); return sameColumn(l.column, GAME_COLUMN) && l; }, 'a game');
      // The snake sets off with the first key.
      let turn = 0;
      await waitFor(async () => {
        await press(page, ['KeyD', 'KeyS', 'KeyA', 'KeyW'][turn++ % 4]);
        return JSON.stringify((await look(page)).cells) !== JSON.stringify(game.cells);
      }, 'the snake on its way');
      // The sounds came from the cache too, unpacked byte for byte into the desktop's files.
      const sounds = await waitFor(() => page.evaluate(() => {
        try {
          const folder = '/usr/share/snake3/RESOURCES/SOUNDS';
          return Object.fromEntries(FS.readdir(folder).filter((f) => !f.startsWith('.'))  // eslint-disable-line no-undef
            .map((f) => [f, Array.from(FS.readFile(`${folder}/${f}`))]));  // eslint-disable-line no-undef
        } catch (e) {
          return null;
        }
      }), 'the sounds');
      const folder = path.join(REPO, 'RESOURCES', 'SOUNDS');
      assert.deepEqual(Object.keys(sounds).sort(), readdirSync(folder).sort());
      for (const [name, bytes] of Object.entries(sounds)) {
        assert.ok(Buffer.from(bytes).equals(readFileSync(path.join(folder, name))), `${name} as the desktop has it`);
      }
      assert.deepEqual(messages.filter((m) => !/ERR_CONNECTION_REFUSED|Failed to load resource/.test(m)), []);
    } finally {
      own.stop();
      await context.close();
    }
  });

  test('a new build at the same address replaces the old one on the next load, and the record survives', async () => {
    const site = mkdtempSync(path.join(tmpdir(), 'snake3-site-'));
    copyPage(site);
    const own = await startServer(site);
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    try {
      const { page } = await openGame(context, own.url, { testLevel: true });
      await menu(page);
      const first = await page.evaluate(() => document.documentElement.dataset.build);
      await clickButton(page, SLOTS[0]);
      await scoreOnce(keysPlayer(page));
      const record = (await savedSettings(page)).highScore;
      assert.ok(record > 0, 'a record');
      await serviceWorkerReady(page);
      assert.deepEqual(await cacheNames(page), [`snake3-${first}`]);

      // The next build: one file of the page changed, index.html and sw.js
      // written anew as the build writes them.
      writeFileSync(path.join(site, 'shell.js'), readFileSync(path.join(site, 'shell.js'), 'utf8') + '\n// the next build\n');
      const written = spawnSync('cmake', [`-DPAGE_DIR=${site}`, `-DSOURCE_DIR=${path.join(REPO, 'platform', 'web', 'page')}`,
        '-P', path.join(REPO, 'platform', 'web', 'page_files.cmake')], { encoding: 'utf8' });
      assert.equal(written.status, 0, written.stderr);
      const second = /data-build="([0-9a-f]+)"/.exec(readFileSync(path.join(site, 'index.html'), 'utf8'))[1];
      assert.notEqual(second, first);

      await page.reload();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build), second, 'the new build on the next load');
      assert.match(await page.evaluate(() => document.querySelector('script[src^="snake3.js"]').src), new RegExp(`v=${second}$`));
      await menu(page);
      await waitFor(async () => JSON.stringify(await cacheNames(page)) === JSON.stringify([`snake3-${second}`]),
        "the new build's cache alone");
      assert.equal((await savedSettings(page)).highScore, record, 'the record after the update');
    } finally {
      own.stop();
      await context.close();
      rmSync(site, { recursive: true, force: true });
    }
  });

  test("each language's package comes before the first picture, and Japanese stays after one visit with the server gone", async () => {
    const own = await startServer(PAGE_DIR);
    try {
      for (const [locale, language, font] of [['fr-FR', 'fr', false], ['en-US', null, false], ['ja-JP', 'ja', true]]) {
        const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT }, locale });
        const { page, messages } = await openGame(context, own.url);
        await menu(page);
        const shown = await page.evaluate(() => performance.getEntriesByName('snake3-first-picture')[0].startTime);
        const packages = await page.evaluate(() => performance.getEntriesByType('resource')
          .filter((e) => /\/snake3-lang-/.test(e.name)).map((e) => [e.name.replace(/^.*\/|\?.*$/g, ''), e.startTime]));
        // (Asked again later for the service worker's cache.)
        const first = new Map();
        for (const [name, asked] of packages) first.set(name, Math.min(asked, first.get(name) ?? Infinity));
        assert.deepEqual([...first.keys()].sort(), language ? [`snake3-lang-${language}.data`, `snake3-lang-${language}.js`] : [],
          `${locale}: its own language's package alone`);
        for (const [name, asked] of first) assert.ok(asked < shown, `${locale}: ${name} asked for at ${asked} ms, the first picture at ${shown} ms`);
        const hasFont = () => page.evaluate(() => FS.analyzePath('/usr/share/snake3/NotoSansCJK-Bold-ja.otf').exists);  // eslint-disable-line no-undef
        assert.equal(await hasFont(), font, `${locale}: the Japanese font`);
        assert.deepEqual(messages, []);
        if (language === 'ja') {  // the last: the server stops
          // The service worker's cache holds the package too: the game comes in Japanese offline.
          await serviceWorkerReady(page);
          await waitFor(() => page.evaluate(async () => (await Promise.all((await caches.keys()).map(async (name) =>
            (await (await caches.open(name)).keys()).some((r) => /snake3-lang-ja\.data/.test(r.url))))).some(Boolean)),
          "the Japanese package in the page's cache");
          own.stop();
          await page.reload();
          await menu(page);
          assert.ok(await hasFont(), 'the Japanese font with the server gone');
          assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
        }
        await context.close();
      }
    } finally {
      own.stop();
    }
  });

  test('a pad starts a game from the menu and steers it to a food', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    // A standard pad whose timestamp moves with each change, as a browser's does.
    await context.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
        axes: [0, 0, 0, 0], buttons, vibrationActuator: null };
      Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null], configurable: true });
      window.snake3Pad = (button, down) => {
        buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
        pad.timestamp += 1;
      };
    });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    const push = async (button) => {
      await page.evaluate((b) => window.snake3Pad(b, true), button);
      await sleep(150);
      await page.evaluate((b) => window.snake3Pad(b, false), button);
      await sleep(50);
    };
    await push(13);  // down: the highlight on START
    await push(0);   // A
    const DPAD = new Map([[UP, 12], [DOWN, 13], [LEFT, 14], [RIGHT, 15]]);
    const player = new Player(page, (direction) => push(DPAD.get(direction)));
    await player.newGame();
    assert.ok((await player.huntFood()) > 0, 'the snake died before it reached the food');
    assert.deepEqual(messages, []);
    await context.close();
  });
});

// The board's pixels (window pixels 14 to 606 both ways), RGBA rows.
async function boardPixels(page) {
  const all = await canvasPixels(page);
  const rows = [];
  for (let y = win(4); y < win(596); y++) rows.push(all.subarray((y * WIDTH + win(4)) * 4, (y * WIDTH + win(596)) * 4));
  return Buffer.concat(rows);
}

// A replay's file as a page drops it on the document.
async function dropFile(page, name, base64) {
  await page.evaluate(({ name, base64 }) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], name, { type: 'application/octet-stream' }));
    document.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, { name, base64 });
}

describe('replays in the page', () => {
  test("a game's share link, opened in another browser, plays it to the same last board; so does the file dropped on the page", async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1000, height: 700 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const { page, messages } = await openGame(context, server.url, { testLevel: true });
    await menu(page);
    const share = page.locator('#share');
    assert.equal(await share.isVisible(), false, 'nothing to share before a game');
    await clickButton(page, SLOTS[0]);
    await scoreOnce(keysPlayer(page));
    const death = await boardPixels(page);

    // Shared from a margin beside the picture, never over it.
    await waitFor(() => share.isVisible(), 'Share replay');
    const canvasBox = await page.locator('#canvas').boundingBox();
    assert.equal(overlap(await share.boundingBox(), canvasBox), false, 'Share replay lies on the picture');
    assert.equal(overlap(await share.boundingBox(), await page.locator('#full').boundingBox()), false, 'Share replay on full screen');
    await share.click();
    await waitFor(async () => /copied/.test(await share.getAttribute('class')), 'the confirmation');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    const m = /^(.*)\/index\.html#replay=([A-Za-z0-9_-]+)$/.exec(link);
    assert.ok(m && m[1] + '/' === server.url, `a link to the page: ${link.slice(0, 80)}`);
    const file = Buffer.from(m[2], 'base64url');
    const saved = await page.evaluate(() => Array.from(FS.readFile('/home/web_user/.local/share/snake3/last.s3r')));  // eslint-disable-line no-undef
    assert.deepEqual([...file], saved, 'the link holds last.s3r');
    assert.ok(link.length < 8000, `${link.length} characters`);
    console.log(`the share link of a game of ${file.length} bytes: ${link.length} characters`);

    // Where the clipboard is refused, the link shows, selected; the box
    // takes the keys (Escape closes it, and the game-over screen stays).
    await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new DOMException('no', 'NotAllowedError')); });
    await share.click();
    await page.waitForSelector('#link-box', { state: 'visible', timeout: 30000 });
    assert.equal(await page.locator('#link').inputValue(), link);
    assert.equal(await page.evaluate(() => { const l = document.getElementById('link'); return l.selectionEnd - l.selectionStart; }),
      link.length, 'the whole link selected');
    await press(page, 'Escape');
    await page.waitForSelector('#link-box', { state: 'hidden', timeout: 30000 });
    await sleep(300);
    assert.ok((await look(page)).gameOver, 'the Escape reached the game');

    // A picture that fills the tab: with the moving pointer, beside the
    // full-screen control in the corner free of buttons, on black.
    await page.setViewportSize({ width: WIDTH, height: HEIGHT });
    await page.mouse.move(300, 300);
    await page.mouse.move(310, 310);
    await waitFor(() => share.isVisible(), 'Share replay over the picture');
    const box = await share.boundingBox();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= WIDTH && box.y + box.height <= HEIGHT, 'within the picture');
    for (const button of await buttonBoxes(page)) assert.equal(overlap(box, button), false, 'Share replay on a button');
    assert.equal(overlap(box, await page.locator('#full').boundingBox()), false, 'Share replay on full screen');
    const under = await canvasPixels(page);
    for (let y = Math.floor(box.y); y < box.y + box.height; y++) {
      for (let x = Math.floor(box.x); x < box.x + box.width; x++) assert.equal(under.readUInt32BE((y * WIDTH + x) * 4) >>> 8, 0, `the picture's ink under Share replay at (${x}, ${y})`);
    }

    // Opened elsewhere: the replay plays to the board at death, which stays
    // until a key; then the menu, and the address no longer holds the link.
    const friend = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    const other = await openGame(friend, link);
    await waitFor(async () => death.equals(await boardPixels(other.page)), "the replay's last board, equal to the board at death");
    assert.equal(await other.page.evaluate(() => location.hash), '', 'the link left in the address');
    await sleep(500);
    assert.ok(death.equals(await boardPixels(other.page)), 'the last board stays');
    assert.ok((await look(other.page)).column[4], 'BACK in the column');
    await press(other.page, 'Space');
    await menu(other.page);

    // The file dropped on the page plays the same.
    await dropFile(other.page, 'last.s3r', file.toString('base64'));
    await waitFor(async () => !sameColumn((await look(other.page)).column, MENU_COLUMN), 'the dropped replay');
    await waitFor(async () => death.equals(await boardPixels(other.page)), "the dropped replay's last board");
    await press(other.page, 'Space');
    await menu(other.page);
    assert.deepEqual(other.messages, []);
    assert.deepEqual(messages, []);
    await friend.close();
    await context.close();
  });

  test('a malformed link, a cut one and a file too large each get one line, and the menu plays on', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: WIDTH, height: HEIGHT } });
    const { page, messages } = await openGame(context, `${server.url}index.html#replay=not*a*replay`);
    await menu(page);
    await waitFor(() => messages.length > 0, 'a line about the link');
    // A replay cut short, then a file over 1 MiB dropped (not read).
    await page.evaluate(() => { location.hash = 'replay=U05LMwEAAAAA'; });
    await waitFor(() => messages.length > 1, 'a line about the cut link');
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(1024 * 1024 + 1)], 'huge.s3r'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await waitFor(() => messages.length > 2, 'a line about the large file');
    assert.equal(messages.length, 3, messages.join('\n'));
    assert.match(messages[0], /^warning: snake3: the replay link: /);
    assert.match(messages[1], /^warning: snake3: the replay link: /);
    assert.match(messages[2], /^warning: snake3: huge\.s3r is too large to be a replay\./);
    assert.equal(await page.evaluate(() => location.hash), '');
    await menu(page);
    await clickButton(page, SLOTS[0]);
    await waitFor(async () => sameColumn((await look(page)).column, GAME_COLUMN), 'a game after START');
    await context.close();
  });
});
