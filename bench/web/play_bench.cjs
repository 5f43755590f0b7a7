// How fast the browser game starts and how smoothly it runs, in headless Chromium on the browser
// tests' phone-sized page (390×844 at a pixel ratio of 3, touch), served by the real durak-server
// on 127.0.0.1 from a web build. Each run is a cold start in a fresh context (no cache, no stored
// data): navigation to /play/, then a single game on the smallest deck, its deal and the play
// after it by taps. Prints, per run and as the median of the runs:
//   startMs       navigation start to the first frame drawn (the page's own mark at its first
//                 present), with when the script, the WebAssembly and the packaged data had
//                 arrived, the stored data was loaded, the program's main began and its app
//                 was built;
//   deal, play    the frames of the deal (5 s from the start tap) and of the play after it, the
//                 person tapping his moves: the browser's animation frame intervals (what a
//                 player sees; one interval per display frame, so an idle page shows the
//                 display's rate), their median and longest, how many are longer than 50 ms; and
//                 the longest of the game's own frames (its work and its drawing,
//                 Module.durakFrameMs);
//   load          the machine's load average as the run ended: the browser draws in software
//                 (SwiftShader), so a busy machine lengthens the frames.
// A benchmark: it prints figures and checks none.
//
//   node bench/web/play_bench.cjs [--runs N] [--play-seconds S] [--start-only]
//                                 [--trace FILE.json] [--web-root DIR]...
//
// --start-only measures the start alone. --trace writes a Chrome trace of the first run (open
// it in chrome://tracing or Perfetto). Several --web-root builds (a before and an after) are
// measured side by side, each on a server of its own, their runs taking turns.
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
const { startServer } = require(path.join(root, 'tests/web/server_process.cjs'));

const SECRET = 'Web_bench_secret_0123456789abcdefghij';
const LONG_FRAME_MS = 50;
// The deal's window: from the start tap until the cards have flown to the players.
const DEAL_MS = 5000;

function options(argv) {
  const wanted = { runs: 5, playSeconds: 15, trace: '', startOnly: false, webRoots: [] };
  for (let i = 0; i < argv.length; ++i) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--start-only') {
      wanted.startOnly = true;
      continue;
    }
    if (flag === '--runs') wanted.runs = Number(value);
    else if (flag === '--play-seconds') wanted.playSeconds = Number(value);
    else if (flag === '--trace') wanted.trace = value;
    else if (flag === '--web-root') wanted.webRoots.push(path.resolve(value));
    else throw new Error(`unknown flag ${flag}`);
    ++i;
  }
  if (!wanted.webRoots.length) wanted.webRoots.push(process.env.DURAK_WEB_ROOT);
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

// Starts a window of frames: the moment in the page's clock, and the game's own frame times
// from now on alone.
function startWindow(page) {
  return page.evaluate(() => {
    Module.durakFrameMs.length = 0;
    return performance.now();
  });
}

// The frames since a window's start.
async function framesSince(page, from) {
  const { stamps, gameMs } = await page.evaluate(
    (first) => ({
      stamps: window.durakBenchFrames.filter((time) => time >= first),
      gameMs: Module.durakFrameMs.slice(),
    }),
    from,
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

async function run(browser, base, { playSeconds, trace, startOnly }) {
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
        storage: mark('durak-storage'),
        main: mark('durak-main'),
        app: mark('durak-app'),
      };
    });
    if (startOnly) return { ...start, load: round(os.loadavg()[0]) };
    await page.waitForTimeout(1000);
    await page_.tap(page, page_.PLACES.menuSingle);
    await page_.tap(page, page_.PLACES.setupDeck);
    await page_.tap(page, page_.PLACES.deckSmallest);
    const dealt = await startWindow(page);
    await page_.tap(page, page_.PLACES.setupStart, 0);
    await page.waitForTimeout(DEAL_MS);
    const deal = await framesSince(page, dealt);
    const played = await startWindow(page);
    const taps = await page_.playFor(page, playSeconds * 1000);
    const play = { ...(await framesSince(page, played)), taps };
    if (trace) await browser.stopTracing();
    return { ...start, deal, play, load: round(os.loadavg()[0]) };
  } finally {
    await context.close();
  }
}

// The median of each figure over the runs.
function summary(results) {
  // Figures a build does not mark (an older one) are null.
  const of = (pick) => {
    const values = results.map(pick).filter((value) => value != null);
    return values.length ? round(median(values)) : null;
  };
  const frames = (key) => ({
    medianMs: of((r) => r[key].medianMs),
    longestMs: of((r) => r[key].longestMs),
    over50: of((r) => r[key].over50),
    gameLongestMs: of((r) => r[key].gameLongestMs),
  });
  const start = {
    runs: results.length,
    startMs: of((r) => r.startMs),
    startMsRange: [
      Math.min(...results.map((r) => r.startMs)),
      Math.max(...results.map((r) => r.startMs)),
    ],
    main: of((r) => r.main),
    app: of((r) => r.app),
    load: of((r) => r.load),
  };
  return results[0].deal ? { ...start, deal: frames('deal'), play: frames('play') } : start;
}

async function main() {
  const wanted = options(process.argv.slice(2));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-web-bench-'));
  // A server for each build; the runs take turns, so a busy machine weighs on each alike.
  const servers = [];
  const { browser } = await page_.launchBrowser();
  try {
    for (const [i, webRoot] of wanted.webRoots.entries()) {
      const serverDir = path.join(dir, String(i));
      fs.mkdirSync(serverDir);
      const started = await startServer(serverDir, { secret: SECRET, webRoot });
      servers.push({ webRoot, results: [], ...started });
    }
    for (let i = 0; i < wanted.runs; ++i) {
      for (const server of servers) {
        const trace = i === 0 && server === servers[0] ? wanted.trace : '';
        const result = await run(browser, server.base, { ...wanted, trace });
        console.log(JSON.stringify({ webRoot: server.webRoot, ...result }));
        server.results.push(result);
      }
    }
    for (const server of servers)
      console.log(JSON.stringify({ webRoot: server.webRoot, median: summary(server.results) }));
  } finally {
    await browser.close();
    for (const server of servers) server.server.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
