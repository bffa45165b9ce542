// What the web journeys share: the page served from localhost, Debian's Chromium through playwright-core, the canvas read back, and a player that reads the board.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.resolve(HERE, '..', '..');
export const PAGE_DIR = path.resolve(process.env.SNAKE3_WEB_DIR || path.join(REPO, 'build-web'));
export const CHROMIUM = process.env.SNAKE3_CHROMIUM || '/usr/bin/chromium';
export const WAIT_MS = Number(process.env.SNAKE3_WEB_WAIT_MS || 30000);

export const WIDTH = 814;
export const HEIGHT = 630;
// Game colours as the canvas holds them (0xRRGGBB).
export const BLACK = 0x000000;
export const WHITE = 0xffffff;
export const DARK_GREY = 0x555555;
export const LIGHT_GREY = 0xaaaaaa;
export const LIGHT_RED = 0xff5555;
// Column buttons' tops in drawing coordinates (150 x 35, left at 624); the
// drawing's origin is window pixel (10, 10).
export const SLOTS = [274, 314, 354, 394, 554];
export const COLUMN_LEFT = 624;
export const MENU_COLUMN = [true, true, true, true, true];
export const GAME_COLUMN = [true, false, false, false, true];
// PLAY AGAIN, WATCH REPLAY and BACK TO MENU.
export const OVER_COLUMN = [true, true, false, false, true];
export const GAME_OVER_LINE = [650, 90, 750, 120];
export const FAREWELL_LINE = [4, 280, 596, 320];
export const win = (v) => v + 10;

export const RIGHT = [1, 0];
export const DOWN = [0, 1];
export const LEFT = [-1, 0];
export const UP = [0, -1];
export const LETTER_KEYS = new Map([[RIGHT, 'KeyD'], [DOWN, 'KeyS'], [LEFT, 'KeyA'], [UP, 'KeyW']]);

// A level the player can read: a two-cell snake, one white food, no
// special foods, a step every 100 ms (as the desktop's window journeys use).
const TEST_LEVEL = `Rules of the web test level.
snake delay = 100
snake length = 2
normal food count = 0
normal food score = 5
normal food duration = 0
normal food chance = 1
invincible food = 1 2 8000 0.0
poisoned food = 1 0 100 0.0
speeding food = 1 3 3000 2 0.0
slow food = 1 1 3000 5 0.0
invisible food = 1 3 2000 0.0
`;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(condition, what, timeout = WAIT_MS, interval = 30) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout / 1000} s waiting for ${what}`);
    await sleep(interval);
  }
}

// Python's http.server on a free port of 127.0.0.1, serving the page's folder.
export async function startServer(folder = PAGE_DIR) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, '0'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the static server did not start: ' + said)), WAIT_MS);
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /port (\d+)/.exec(said);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the static server ended (${code}): ${said}`)); });
  });
  server.stderr.resume();
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];

export function launch(extraArgs = []) {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...CHROMIUM_ARGS, ...extraArgs] });
}

// snake3.data with every level replaced by TEST_LEVEL (same size, padded):
// the offsets come from snake3.js's list of the packed files.
let testData = null;
export function testLevelData(folder = PAGE_DIR) {
  if (testData) return testData;
  const data = Buffer.from(readFileSync(path.join(folder, 'snake3.data')));
  const js = readFileSync(path.join(folder, 'snake3.js'), 'utf8');
  const re = /"filename":\s*"[^"]*\/DIF_[A-Z]+\.QZ3",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/g;
  let m;
  let levels = 0;
  while ((m = re.exec(js))) {
    const start = Number(m[1]);
    const end = Number(m[2]);
    if (TEST_LEVEL.length > end - start) throw new Error('the test level does not fit a shipped level');
    data.fill(0x0a, start, end);
    data.write(TEST_LEVEL, start, 'latin1');
    levels++;
  }
  if (levels !== 4) throw new Error(`found ${levels} level files in snake3.js, expected 4`);
  testData = data;
  return data;
}

// A new page on the game. Every console error or warning and every uncaught
// error of the page is kept in messages.
export async function openGame(context, url, { testLevel = false } = {}) {
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => {
    // (A context that blocks service workers says so.)
    if ((m.type() === 'error' || m.type() === 'warning') && !/^Service Worker registration blocked/.test(m.text())) {
      messages.push(`${m.type()}: ${m.text()}`);
    }
  });
  page.on('pageerror', (e) => messages.push(`page error: ${e.message}`));
  // The canvas read back through a copy made for reading, so that the
  // readings do not slow the game's own canvas (nor make Chromium warn).
  await page.addInitScript(() => {
    let copy = null;
    window.snake3Pixels = () => {
      const canvas = document.getElementById('canvas');
      if (!copy) copy = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
      copy.canvas.width = canvas.width;
      copy.canvas.height = canvas.height;
      copy.drawImage(canvas, 0, 0);
      return copy.getImageData(0, 0, canvas.width, canvas.height).data;
    };
  });
  await page.addInitScript(`window.snake3Look = ${pageLook.toString()};`);
  if (testLevel) {
    await page.route(/\/snake3\.data(\?|$)/, (route) => route.fulfill({ body: testLevelData(), contentType: 'application/octet-stream' }));
  }
  await page.goto(url);
  return { page, messages };
}

// In the page (defined once, so that the browser compiles it once): what
// the journeys look for in the canvas.
function pageLook(slots, left) {
  const data = new Uint32Array(window.snake3Pixels().buffer);  // 0xAABBGGRR
  const px = (x, y) => { const v = data[y * 814 + x]; return ((v & 0xff) << 16) | (v & 0xff00) | ((v >> 16) & 0xff); };
  const w = (v) => v + 10;
  const column = slots.map((top) => [0x555555, 0xffffff].includes(px(w(left + 75), w(top))) &&
    [0x555555, 0xffffff].includes(px(w(left), w(top + 17))) && px(w(left + 8), w(top + 17)) === 0);
  const cells = [];
  for (let y = 1; y < 100; y++) {
    for (let x = 1; x < 100; x++) {
      const c = px(w(6 * x), w(6 * y));
      if (c !== 0) cells.push([x, y, c]);
    }
  }
  const ink = (l, t, r, b) => {
    for (let y = t; y < b; y++) for (let x = l; x < r; x++) if ((data[w(y) * 814 + w(x)] & 0xffffff) !== 0) return true;
    return false;
  };
  let score = 0;
  for (let y = 10; y < 40; y++) for (let x = 720; x < 760; x++) score = (score * 31 + px(w(x), w(y))) >>> 0;
  return { column, cells, gameOver: ink(650, 90, 750, 120), farewell: ink(4, 280, 596, 320), score, legend: px(w(655), w(140)) };
}

async function look(page) {
  return page.evaluate(({ slots, left }) => window.snake3Look(slots, left), { slots: SLOTS, left: COLUMN_LEFT });
}
export { look };

export const sameColumn = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The whole canvas, RGBA.
export async function canvasPixels(page) {
  const b64 = await page.evaluate(() => {
    const bytes = window.snake3Pixels();
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');
}

export async function menu(page) {
  return waitFor(async () => { const l = await look(page); return sameColumn(l.column, MENU_COLUMN) && l; }, 'the main menu');
}

// Holds a key long enough for a few of the game's passes, as a player does.
export async function press(page, key, holdMs = 50) {
  await page.keyboard.down(key);
  await sleep(holdMs);
  await page.keyboard.up(key);
}

// Plays the test level from what the canvas shows: a two-cell snake and one
// food. steer(direction) is how the player steers (keys or swipes).
export class Player {
  constructor(page, steer) {
    this.page = page;
    this.steerBy = steer;
  }

  async newGame() {
    const first = await waitFor(async () => {
      const l = await look(this.page);
      return sameColumn(l.column, GAME_COLUMN) && !l.gameOver && l.cells.length === 2 &&
        l.cells.every((c) => c[2] === WHITE) && l;
    }, 'a new game');
    const cells = first.cells.map((c) => [c[0], c[1]]);
    const room = (c, d) => (d === RIGHT ? 99 - c[0] : d === LEFT ? c[0] - 1 : d === DOWN ? 99 - c[1] : c[1] - 1);
    const direction = [RIGHT, DOWN, LEFT, UP].reduce((best, d) =>
      Math.min(...cells.map((c) => room(c, d))) > Math.min(...cells.map((c) => room(c, best))) ? d : best);
    this.score = first.score;
    await this.steerBy(direction);
    let moved = null;
    await waitFor(async () => {
      const now = (await look(this.page)).cells;
      for (const c of cells) {
        if (now.some((n) => n[0] === c[0] + direction[0] && n[1] === c[1] + direction[1])) { moved = c; return true; }
      }
      return false;
    }, "the snake's first step");
    this.food = moved === cells[0] ? cells[1] : cells[0];
    this.head = [moved[0] + direction[0], moved[1] + direction[1]];
    this.direction = this.requested = direction;
    this.eaten = 0;
    this.moves = 0;
  }

  // Reads the board once; false once the snake has died.
  async observe() {
    const l = await look(this.page);
    if (l.cells.some((c) => c[2] === LIGHT_GREY)) {
      await waitFor(async () => { const o = await look(this.page); return o.gameOver && sameColumn(o.column, OVER_COLUMN); },
        'the game-over screen');
      return false;
    }
    const cells = l.cells.map((c) => [c[0], c[1]]);
    if (l.score !== this.score) {
      this.score = l.score;
      this.eaten++;
      const others = cells.filter((c) => Math.max(Math.abs(c[0] - this.food[0]), Math.abs(c[1] - this.food[1])) > 2);
      if (others.length === 1) this.food = others[0];
    }
    const snake = cells.filter((c) => c[0] !== this.food[0] || c[1] !== this.food[1]);
    if (snake.length === 2) {
      for (const [head, neck] of [[snake[0], snake[1]], [snake[1], snake[0]]]) {
        const d = [head[0] - neck[0], head[1] - neck[1]];
        const known = (x) => x[0] === d[0] && x[1] === d[1];
        if ((known(this.direction) || known(this.requested)) && (head[0] !== this.head[0] || head[1] !== this.head[1])) {
          this.moves++;
          this.head = head;
          this.direction = [this.direction, this.requested, RIGHT, DOWN, LEFT, UP].find(known);
        }
      }
    }
    return true;
  }

  toward(target) {
    const dx = target[0] - this.head[0];
    const dy = target[1] - this.head[1];
    const wanted = [];
    if (dx) wanted.push(dx > 0 ? RIGHT : LEFT);
    if (dy) wanted.push(dy > 0 ? DOWN : UP);
    wanted.push(this.head[1] < 50 ? DOWN : UP, this.head[0] < 50 ? RIGHT : LEFT);
    return wanted.find((d) => d[0] !== -this.direction[0] || d[1] !== -this.direction[1]) || this.direction;
  }

  async steer(direction) {
    if (direction !== this.requested) {
      this.requested = direction;
      await this.steerBy(direction);
    }
  }

  // Heads for the food until one is eaten; the number eaten (0 if the snake died first).
  async huntFood(timeout = 60000) {
    const deadline = Date.now() + timeout;
    while (this.eaten === 0) {
      if (!(await this.observe())) return 0;
      await this.steer(this.toward(this.food));
      if (Date.now() > deadline) throw new Error('the snake did not reach the food in time');
    }
    return this.eaten;
  }

  // Straight for the nearest wall, until the game-over screen shows.
  async runIntoWall(timeout = 60000) {
    const h = this.head;
    const targets = [[0, h[1]], [100, h[1]], [h[0], 0], [h[0], 100]];
    const target = targets.reduce((a, b) => (Math.abs(b[0] - h[0]) + Math.abs(b[1] - h[1]) <
      Math.abs(a[0] - h[0]) + Math.abs(a[1] - h[1]) ? b : a));
    const deadline = Date.now() + timeout;
    while (await this.observe()) {
      await this.steer(this.toward(target));
      if (Date.now() > deadline) throw new Error('the snake did not reach the wall in time');
    }
  }
}

// The player's saved settings, as the game's file system holds them now.
export async function savedSettings(page) {
  const text = await page.evaluate(() => {
    try {
      return FS.readFile('/home/web_user/.local/share/snake3/CUSTOM.QZ3', { encoding: 'utf8' });  // eslint-disable-line no-undef
    } catch (e) {
      return '';
    }
  });
  const values = {};
  for (const m of text.matchAll(/(\w+) = (-?\d+)/g)) values[m[1]] = Number(m[2]);
  return values;
}

// A PNG's pixels as RGBA rows (8 bits a channel, RGB or RGBA, not
// interlaced: what Chromium's screenshots are).
export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) throw new Error(`an unexpected PNG (${depth}, ${colour}, ${interlace})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; i++) rows.copy(rgba, i * 4, i * channels, i * channels + 3);
  return { width, height, rgba };
}

// Whether the page's service worker is in charge, within a few seconds
// (navigator.serviceWorker.ready never settles on a page without one).
export async function serviceWorkerReady(page, timeout = WAIT_MS) {
  return waitFor(() => page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller),
    new Promise((resolve) => setTimeout(() => resolve(false), 1000)),
  ])), 'the service worker in charge of the page', timeout, 100);
}

// The names of the page's caches.
export const cacheNames = (page) => page.evaluate(() => caches.keys());
