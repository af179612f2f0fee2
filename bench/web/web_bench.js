// The game's page in headless Chromium beside its baselines, each measured in
// the same run: the processor time of every process of the browser (from
// /proc) at the introduction against a blank page, at the prompt with the
// clock running against a page that changes the clock's pixels as often, and
// at the prompt hidden behind another tab against a blank page hidden so;
// the changes a second of the page's text for screen readers meanwhile at
// the prompt, where nobody types;
// the time from the page's start to the introduction's pixels; the sizes a
// host sends. Prints rows of bench/run.sh's table.
//   node bench/web/web_bench.js PAGE_DIRECTORY [SECONDS] [RUNS]
// The kernel counts processor time in ticks of 10 ms: over 30 s a blank
// page's 0.4 % is a dozen of them.
'use strict';

const child_process = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const root = path.join(__dirname, '..', '..');
const puppeteer = require(path.join(root, 'tests', 'web', 'node_modules', 'puppeteer-core'));

const pageDirectory = process.argv[2];
const seconds = Number(process.argv[3] || 10);
const runs = Number(process.argv[4] || 3);
const hertz = Number(child_process.execSync('getconf CLK_TCK').toString());

function serve(directory) {
  const server = child_process.spawn('python3',
    [path.join(root, 'tools', 'serve_web.py'), '--port', '0', directory],
    // In a process group of its own: a launcher script may run python as its child.
    { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
  return new Promise((resolve) => {
    server.stdout.once('data', (line) => resolve({ server, address: line.toString().trim() }));
  });
}

// utime + stime of the process and of each of its descendants, in clock
// ticks, by process id.
function treeTicks(pid) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (error) { /* gone meanwhile */ }
  }
  const tree = new Map();
  for (const process_ of parents.keys()) {
    for (let p = process_; p; p = parents.get(p)) {
      if (p === pid) { tree.set(process_, ticks.get(process_)); break; }
    }
  }
  return tree;
}

// The ticks the tree's processes took between two readings. Chromium's
// helper processes come and go: one that ended meanwhile takes its earlier
// time out of nothing, and one that started counts from zero.
function ticksBetween(before, after) {
  let total = 0;
  for (const [process_, now] of after) total += Math.max(0, now - (before.get(process_) || 0));
  return total;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function launch() {
  const args = process.getuid() === 0 ? ['--no-sandbox'] : [];
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

// Whether the canvas shows text on row 3 (the introduction's first line).
function introductionShown() {
  const canvas = document.getElementById('screen');
  const row = canvas.getContext('2d').getImageData(0, 32, 640, 16).data;
  for (let i = 0; i < row.length; i += 4) if (row[i] > 0) return true;
  return false;
}

// Opens the page, brings it to the state `ready` waits for, and measures the
// browser's processor time over the seconds that follow, in percent of a core;
// with `regionChanges`, also how many changes a second the page's live region
// took meanwhile, pushed there.
async function cpuPercent(url, ready, regionChanges = null) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await ready(page, browser);
    // Start-up's own work settles: the browser compiles the wasm again,
    // optimised, in the background for a few seconds.
    await sleep(3000);
    const pid = browser.process().pid;
    if (regionChanges) {
      await page.evaluate(() => {
        window.regionChanges = 0;
        new MutationObserver((records) => { window.regionChanges += records.length; })
          .observe(document.getElementById('screen-text'),
            { subtree: true, childList: true, characterData: true, attributes: true });
      });
    }
    const before = treeTicks(pid);
    await sleep(seconds * 1000);
    const percent = 100 * ticksBetween(before, treeTicks(pid)) / hertz / seconds;
    if (regionChanges) regionChanges.push(await page.evaluate(() => window.regionChanges) / seconds);
    return percent;
  } finally {
    await browser.close();
  }
}

async function atIntroduction(page) {
  await page.waitForFunction(introductionShown, { timeout: 20000, polling: 20 });
}

async function atPrompt(page) {
  await atIntroduction(page);
  await page.keyboard.press('Space');
  await sleep(500);
}

// Another tab in front hides the page.
async function hide(page, browser) {
  const other = await browser.newPage();
  await other.bringToFront();
}

async function hiddenAtPrompt(page, browser) {
  await atPrompt(page);
  await hide(page, browser);
}

async function loadToIntroduction(url) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    // Looked for at every animation frame, from the page's start.
    return await page.evaluate(`new Promise((resolve) => {
      const look = () => (${introductionShown})() ? resolve(performance.now()) : requestAnimationFrame(look);
      look();
    })`);
  } finally {
    await browser.close();
  }
}

async function loadOfBlank(url) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(url, { waitUntil: 'load' });
    return await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  } finally {
    await browser.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (values, digits = 2) => values.map((v) => v.toFixed(digits)).join(', ');

function ratioRow(what, game, baseline, budget) {
  const ratio = median(game) / median(baseline);
  const verdict = ratio <= budget ? 'met' : 'MISSED';
  console.log(`| ${what} | ${ratio.toFixed(2)}× (${median(game).toFixed(2)} % / ` +
    `${median(baseline).toFixed(2)} %; runs: ${fixed(game)} / ${fixed(baseline)}) | ≤ ${budget}× | ${verdict} |`);
}

async function main() {
  const game = await serve(pageDirectory);
  const baselines = await serve(__dirname);
  process.on('exit', () => {
    for (const { server } of [game, baselines]) {
      try { process.kill(-server.pid); } catch (error) { /* gone already */ }
    }
  });
  {
    const loads = [], blankLoads = [];
    for (let run = 0; run < 5; run++) {
      loads.push(await loadToIntroduction(game.address));
      blankLoads.push(await loadOfBlank(baselines.address + 'blank.html'));
    }
    console.log(`| page start to the introduction's pixels (a blank page's load) | ` +
      `${median(loads).toFixed(0)} ms (${median(blankLoads).toFixed(0)} ms; runs: ${fixed(loads, 0)}) | (a figure) | figure |`);
    const introduction = [], blank = [], prompt = [], clock = [], hidden = [], hiddenBlank = [];
    const regionChanges = [];
    for (let run = 0; run < runs; run++) {
      introduction.push(await cpuPercent(game.address, atIntroduction));
      blank.push(await cpuPercent(baselines.address + 'blank.html', async () => {}));
      prompt.push(await cpuPercent(game.address, atPrompt, regionChanges));
      clock.push(await cpuPercent(baselines.address + 'clock.html', async () => {}));
      hidden.push(await cpuPercent(game.address, hiddenAtPrompt));
      hiddenBlank.push(await cpuPercent(baselines.address + 'blank.html', hide));
    }
    ratioRow(`browser CPU, introduction / a blank page, ${seconds} s`, introduction, blank, 1.5);
    ratioRow(`browser CPU, prompt with the clock running / a page putting 88×16 pixels 30 times a second, ${seconds} s`,
      prompt, clock, 1.3);
    const mostChanges = Math.max(...regionChanges);
    console.log(`| changes a second of the screen's text for screen readers, prompt with the clock running, nobody typing, ${seconds} s | ` +
      `${mostChanges.toFixed(2)} (runs: ${fixed(regionChanges)}) | 0 | ${mostChanges === 0 ? 'met' : 'MISSED'} |`);
    ratioRow(`browser CPU, the prompt's page hidden behind another tab / a blank page hidden so, ${seconds} s`,
      hidden, hiddenBlank, 1.2);
    const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(pageDirectory, name)), { level: 9 }).length;
    const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';
    const script = ['game.js', 'game.worker.js', 'page.js', 'screen_text.js', 'touch.js'].reduce((sum, name) => sum + gzipped(name), 0);
    console.log(`| the page's wasm, gzipped | ${kb(gzipped('game.wasm'))} | (a figure) | figure |`);
    console.log(`| the page's JavaScript (game.js, game.worker.js, page.js, screen_text.js, touch.js), gzipped | ${kb(script)} | (a figure) | figure |`);
  }
  process.exit(0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
