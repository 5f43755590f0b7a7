// How fast the browser game starts and how smoothly it runs, in headless Chromium on the browser
// tests' phone-sized page (390×844 at a pixel ratio of 3, touch), served by the real durak-server
// on 127.0.0.1 from a web build. Each run is a cold start in a fresh context (no cache, no stored
// data): navigation to /play/, then a single game on the smallest deck, its deal and the play
// after it by taps. Prints, per run and as the median of the runs:
//   startMs       navigation start to the first frame drawn (the page's own mark at its first
//                 present), with when the script, the WebAssembly and the packaged data had
//                 arrived and when the program's main began;
//   deal, play    the frames of the deal (the start tap until the person may move) and of the
//                 play after it: the browser's animation frame intervals (what a player sees;
//                 one interval per display frame, so an idle page shows the display's rate),
//                 their median and longest, how many are longer than 50 ms; and the longest of
//                 the game's own frames (its work and its drawing, Module.durakFrameMs).
// A benchmark: it prints figures and checks none.
//
//   node bench/web/play_bench.cjs [--runs N] [--play-seconds S] [--trace FILE.json]
//
// --trace writes a Chrome trace of the first run (open it in chrome://tracing or Perfetto).
// The paths default to this worktree's builds (build/release, build/web/play); DURAK_SERVER,
// DURAK_WEB_ROOT, DURAK_WEB_MODULES and DURAK_CHROMIUM override them.

'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '../..');
process.env.DURAK_SERVER ||= path.join(root, 'build/release/server/durak-server');
process.env.DURAK_WEB_ROOT ||= path.join(root, 'build/web/play');
process.env.DURAK_WEB_MODULES ||= path.join(root, 'build/release/tests/web/npm/node_modules');
process.env.DURAK_CHROMIUM ||= '/usr/bin/chromium';
const page_ = require(path.join(root, 'tests/web/play_page.cjs'));

const SECRET = 'Web_bench_secret_0123456789abcdefghij';
const LONG_FRAME_MS = 50;

function options(argv) {
  const wanted = { runs: 5, playSeconds: 15, trace: '' };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--runs') wanted.runs = Number(value);
    else if (flag === '--play-seconds') wanted.playSeconds = Number(value);
    else if (flag === '--trace') wanted.trace = value;
    else throw new Error(`unknown flag ${flag}`);
  }
  return wanted;
}

// Every animation frame's time stamp from the page's start, recorded beside the game's own.
function recordAnimationFrames() {
  window.durakBenchFrames = [];
  const tick = (time) => {
    window.durakBenchFrames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

const round = (value) => Math.round(value * 10) / 10;

// The frames between two moments of the page's clock.
async function framesBetween(page, from, to, gameFramesBefore) {
  const { stamps, gameMs } = await page.evaluate(
    ([first, last, before]) => ({
      stamps: window.durakBenchFrames.filter((time) => time >= first && time <= last),
      gameMs: Module.durakFrameMs.slice(before),
    }),
    [from, to, gameFramesBefore],
  );
  const intervals = stamps.slice(1).map((time, i) => time - stamps[i]);
  return {
    frames: intervals.length,
    medianMs: round(median(intervals)),
    longestMs: round(Math.max(...intervals)),
    over50: intervals.filter((ms) => ms > LONG_FRAME_MS).length,
    gameLongestMs: round(Math.max(...gameMs)),
  };
}

const now = (page) => page.evaluate(() => performance.now());
const gameFrameCount = (page) => page.evaluate(() => Module.durakFrameMs.length);

async function run(browser, base, { playSeconds, trace }) {
  const context = await page_.phoneContext(browser);
  try {
    const page = await context.newPage();
    await page.addInitScript(recordAnimationFrames);
    if (trace) {
      await browser.startTracing(page, {
        path: trace,
        screenshots: false,
        categories: [
          'devtools.timeline',
          'disabled-by-default-devtools.timeline',
          'disabled-by-default-devtools.timeline.frame',
          'blink.user_timing',
          'v8.execute',
          'disabled-by-default-v8.cpu_profiler',
          'gpu',
          'gpu.decoder',
          'disabled-by-default-gpu.decoder',
          'disabled-by-default-gpu.service',
        ],
      });
    }
    await page.goto(`${base}/play/`);
    await page.waitForFunction(() => window.Module && Module.durakFirstFrameMs, null, {
      timeout: 30000,
    });
    const start = await page.evaluate(() => {
      const arrived = (name) => {
        const entry = performance
          .getEntriesByType('resource')
          .find((resource) => resource.name.endsWith(name));
        return entry ? Math.round(entry.responseEnd) : null;
      };
      const mark = (name) => {
        const entry = performance.getEntriesByName(name)[0];
        return entry ? Math.round(entry.startTime) : null;
      };
      return {
        startMs: Math.round(Module.durakFirstFrameMs),
        js: arrived('index.js'),
        wasm: arrived('index.wasm'),
        data: arrived('index.data'),
        main: mark('durak-main'),
      };
    });
    await page.waitForTimeout(1000);
    await page_.tap(page, page_.PLACES.menuSingle);
    await page_.tap(page, page_.PLACES.setupDeck);
    await page_.tap(page, page_.PLACES.deckSmallest);
    const gameFrames = await gameFrameCount(page);
    const dealt = await now(page);
    await page_.tap(page, page_.PLACES.setupStart, 0);
    await page_.waitShowing(page, 'move');
    const moved = await now(page);
    const playFrames = await gameFrameCount(page);
    const taps = await page_.playFor(page, playSeconds * 1000);
    const played = await now(page);
    if (trace) await browser.stopTracing();
    return {
      ...start,
      deal: await framesBetween(page, dealt, moved, gameFrames),
      play: { ...(await framesBetween(page, moved, played, playFrames)), taps },
    };
  } finally {
    await context.close();
  }
}

// The median of each figure over the runs.
function summary(results) {
  const of = (pick) => round(median(results.map(pick)));
  const frames = (key) => ({
    medianMs: of((r) => r[key].medianMs),
    longestMs: of((r) => r[key].longestMs),
    over50: of((r) => r[key].over50),
    gameLongestMs: of((r) => r[key].gameLongestMs),
  });
  return {
    runs: results.length,
    startMs: of((r) => r.startMs),
    startMsRange: [
      Math.min(...results.map((r) => r.startMs)),
      Math.max(...results.map((r) => r.startMs)),
    ],
    deal: frames('deal'),
    play: frames('play'),
  };
}

async function main() {
  const wanted = options(process.argv.slice(2));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-web-bench-'));
  const { server, base } = await page_.startServer(dir, {
    secret: SECRET,
    webRoot: process.env.DURAK_WEB_ROOT,
  });
  const { browser } = await page_.launchBrowser();
  try {
    const results = [];
    for (let i = 0; i < wanted.runs; ++i) {
      const result = await run(browser, base, { ...wanted, trace: i === 0 ? wanted.trace : '' });
      console.log(JSON.stringify(result));
      results.push(result);
    }
    console.log(JSON.stringify({ median: summary(results) }));
  } finally {
    await browser.close();
    server.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
