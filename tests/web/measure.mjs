// Measures the web page's budgets and prints them: its size compressed, the time to its first picture and to the menu, and the CPU of an idle menu and a hidden tab beside a bare canvas's floor and the desktop game's.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { PAGE_DIR, REPO, WIDTH, HEIGHT, launch, menu, openGame, sleep, startServer, waitFor } from './harness.mjs';

const SECONDS = Number(process.argv[2] || 10);
const LOADS = Number(process.argv[3] || 5);
const ROUNDS = Number(process.argv[4] || 3);
const TICKS = 100;  // clock ticks a second in /proc/PID/stat

function cpuTicks(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
    return Number(fields[11]) + Number(fields[12]);  // utime + stime
  } catch (e) {
    return 0;
  }
}

function processes() {
  return readdirSync('/proc').filter((p) => /^\d+$/.test(p)).map((pid) => {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      const parent = Number(readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]);
      return { pid: Number(pid), parent, cmd };
    } catch (e) {
      return null;
    }
  }).filter(Boolean);
}

// Chromium's renderer processes under this node process (Chromium rewrites
// its command lines: the arguments are not NUL-separated there).
function renderers() {
  const all = processes();
  const mine = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.parent)) { mine.add(p.pid); grew = true; }
  }
  return all.filter((p) => mine.has(p.pid) && p.cmd.join(' ').includes('--type=renderer')).map((p) => p.pid);
}

async function share(pids, seconds) {
  const before = pids.map(cpuTicks);
  await sleep(seconds * 1000);
  const used = pids.map(cpuTicks).reduce((s, t, i) => s + t - before[i], 0);
  return (100 * used) / TICKS / seconds;
}

// The desktop game's idle menu under a private Xvfb, for comparison.
async function desktopIdle(seconds) {
  const game = process.env.SNAKE3_GAME || path.join(REPO, 'build', 'snake3');
  if (!existsSync(game)) return `no desktop game at ${game}`;
  const display = ':' + (150 + (process.pid % 50));
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await sleep(1000);
  const snake = spawn(game, ['--scale', '1', '--window'], { cwd: REPO, stdio: 'ignore',
    env: { ...process.env, DISPLAY: display, SNAKE3_DATA_DIR: REPO, XDG_DATA_HOME: '/tmp/snake3-measure-data',
      XDG_CONFIG_HOME: '/tmp/snake3-measure-config' } });
  await sleep(3000);  // the opening, then the menu
  const figure = await share([snake.pid], seconds);
  snake.kill();
  xvfb.kill();
  return `${figure.toFixed(2)} % of a core`;
}

// A bare page whose 2D canvas changes one small rectangle 20 times a
// second, as the menu's title does: what any canvas game costs at least.
const FLOOR_PAGE = `<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c" width="${WIDTH}" height="${HEIGHT}"></canvas><script>
const g = document.getElementById('c').getContext('2d', { desynchronized: true });
let x = 0;
setInterval(() => { g.fillStyle = '#000'; g.fillRect(x, 100, 120, 40); x = (x + 3) % 600; g.fillStyle = '#fff'; g.fillRect(x, 100, 120, 40); }, 50);
</script></body></html>`;

// What a visit loads: every file of the page but the languages' packages,
// then the package of the game's language (none for English).
const files = readdirSync(PAGE_DIR).filter((f) => !f.startsWith('.') && statSync(path.join(PAGE_DIR, f)).isFile());
const compressed = new Map(files.map((f) => [f, gzipSync(readFileSync(path.join(PAGE_DIR, f)), { level: 9 }).length]));
const LANGUAGE_PACKAGE = /^snake3-lang-(.+)\.(js|data)$/;
let visit = 0;
const languages = new Map([['en', 0]]);
for (const f of files.sort()) {
  const bytes = statSync(path.join(PAGE_DIR, f)).size;
  const language = LANGUAGE_PACKAGE.exec(f);
  if (language) {
    languages.set(language[1], (languages.get(language[1]) || 0) + compressed.get(f));
  } else {
    visit += compressed.get(f);
    console.log(`  ${f.padEnd(22)} ${String(bytes).padStart(9)} bytes, ${String(compressed.get(f)).padStart(8)} gzip-compressed`);
  }
}
const kb = (n) => (n / 1024).toFixed(0);
console.log(`  the languages' packages (.js and .data), gzip-compressed: ${[...languages].filter(([l]) => l !== 'en')
  .map(([l, n]) => `${l} ${kb(n)} KB`).join(', ')}`);
const [heaviest, extra] = [...languages].sort((a, b) => b[1] - a[1])[0];
console.log(`size: ${kb(visit)} KB gzip-compressed for a visit in English, ${kb(visit + extra)} KB at most ` +
  `(${heaviest}), all files a visit loads (budget 600 KB); ${kb([...compressed.values()].reduce((s, n) => s + n, 0))} KB ` +
  `in all ${files.length} files on the host`);

const server = await startServer();
const browser = await launch();
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
try {
  // Each load in a new context: an empty cache, no service worker yet.
  const firsts = [];
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    const started = Date.now();
    const { page } = await openGame(context, server.url);
    const first = await waitFor(() => page.evaluate(() => {
      const mark = performance.getEntriesByName('snake3-first-picture')[0];
      return mark ? mark.startTime : 0;
    }), 'the first picture');
    firsts.push(Math.round(first));
    await menu(page);
    times.push(Date.now() - started);
    await context.close();
  }
  console.log(`first picture after navigation, from localhost: median ${median(firsts)} ms, worst ${Math.max(...firsts)} ms ` +
    `over ${LOADS} loads (budget 500 ms)`);
  console.log(`the menu after navigation: median ${median(times)} ms, worst ${Math.max(...times)} ms ` +
    '(the opening animation alone takes 1100 ms)');

  // The floor and the idle menu take turns, ROUNDS times: this machine's
  // load moves both, and a ratio is only fair between neighbours.
  console.log(`idle CPU, % of a core, Chromium's renderer processes, each over ${SECONDS} s, ${ROUNDS} rounds in this run:`);
  const ratios = [];
  let context;
  let page;
  for (let round = 1; round <= ROUNDS; round++) {
    context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    page = await context.newPage();
    await page.setContent(FLOOR_PAGE);
    await sleep(2000);
    const floor = await share(renderers(), SECONDS);
    await context.close();

    context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    ({ page } = await openGame(context, server.url));
    await menu(page);
    await sleep(2000);
    const idle = await share(renderers(), SECONDS);
    ratios.push(idle / floor);
    console.log(`  round ${round}: the floor (a bare canvas, one small rectangle 20 times a second) ${floor.toFixed(2)} %, ` +
      `the idle menu ${idle.toFixed(2)} %: ${(idle / floor).toFixed(2)} x the floor`);
    if (round < ROUNDS) await context.close();
  }
  console.log(`  the idle menu: median ${median(ratios).toFixed(2)} x the floor, worst ${Math.max(...ratios).toFixed(2)} x (budget 1.5 x)`);

  // Hidden. Headless Chromium keeps every tab visible (another tab in front
  // or a minimised window change nothing), so the page is told as a
  // browser tells it: document.hidden, then visibilitychange. What is
  // measured is the game's own waking; a browser throttles hidden tabs' timers
  // further by itself.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await sleep(2000);
  const before = await page.evaluate(() => Module.snake3Page.sleeps());  // eslint-disable-line no-undef
  const hidden = await share(renderers(), SECONDS);
  const wakes = (await page.evaluate(() => Module.snake3Page.sleeps())) - before;  // eslint-disable-line no-undef
  console.log(`  the hidden tab: ${hidden.toFixed(2)} %, ${(wakes / SECONDS).toFixed(2)} wakes a second (budget 1)`);
  await context.close();
} finally {
  await browser.close();
  server.stop();
}
console.log(`  the desktop game's idle menu (Xvfb, scale 1): ${await desktopIdle(SECONDS)}`);
