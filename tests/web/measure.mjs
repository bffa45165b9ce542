// Measures the web page's budgets and prints them: its size compressed, the time from loading to the menu, and an idle menu's CPU beside the desktop game's.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { PAGE_DIR, REPO, WIDTH, HEIGHT, launch, menu, openGame, sleep, startServer, waitFor } from './harness.mjs';

const SECONDS = Number(process.argv[2] || 10);
const LOADS = Number(process.argv[3] || 5);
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

const files = readdirSync(PAGE_DIR).filter((f) => !f.startsWith('.') && statSync(path.join(PAGE_DIR, f)).isFile());
let total = 0;
for (const f of files.sort()) {
  const bytes = readFileSync(path.join(PAGE_DIR, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`  ${f.padEnd(12)} ${String(bytes.length).padStart(9)} bytes, ${String(gz).padStart(8)} gzip-compressed`);
}
console.log(`size: ${(total / 1024 / 1024).toFixed(2)} MB gzip-compressed (budget 3 MB)`);

const server = await startServer();
const browser = await launch();
try {
  // The game's opening (the frame laid round the board, then the panel's
  // outlines) lasts 1.1 s by itself after its first picture.
  const firsts = [];
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    const started = Date.now();
    const { page } = await openGame(context, server.url);
    await waitFor(() => page.evaluate(() => window.snake3Pixels().some((v, j) => j % 4 !== 3 && v !== 0)), 'the first picture');
    firsts.push(Date.now() - started);
    await menu(page);
    times.push(Date.now() - started);
    await context.close();
  }
  const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
  console.log(`time to the game's first picture from localhost: median ${median(firsts)} ms, worst ${Math.max(...firsts)} ms`);
  console.log(`time to menu from localhost: median ${median(times)} ms, worst ${Math.max(...times)} ms ` +
    `over ${LOADS} loads (budget 1000 ms; the opening alone takes 1100 ms)`);

  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const { page } = await openGame(context, server.url);
  await menu(page);
  await sleep(2000);
  const pids = renderers();
  const web = await share(pids, SECONDS);
  console.log(`idle menu, Chromium's renderer processes (${pids.length}): ${web.toFixed(2)} % of a core over ${SECONDS} s (budget 2 %)`);
  await context.close();
} finally {
  await browser.close();
  server.stop();
}
console.log(`idle menu, desktop game (Xvfb, scale 1): ${await desktopIdle(SECONDS)}`);
