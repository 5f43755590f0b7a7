// The browser game at /play/ in headless Chromium, served by the real durak-server on 127.0.0.1
// from a web build (scripts/build-web), on a phone-sized page (390×844 CSS pixels at a pixel
// ratio of 3, touch): the page draws the menu at the device's resolution, taps start a single
// game against bots; after a reload the stored files are in the page's IndexedDB and the
// interrupted game is offered; the language is switched to Russian by taps, and after another
// reload the game resumes. Quotes the compressed download, the time to the first drawn frame and
// the frame times of the first seconds of a game. The screenshots (DURAK_SHOTS) show each step.
//
// Environment: DURAK_SERVER (the binary), DURAK_CHROMIUM (the browser), DURAK_WEB_MODULES (the
// node_modules directory holding playwright-core), DURAK_WEB_ROOT (the build's play directory),
// DURAK_SHOTS (optional: a directory for the screenshots).

'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { chromium } = require(path.join(process.env.DURAK_WEB_MODULES, 'playwright-core'));

const SECRET = 'Web_play_secret_0123456789abcdefghijk';
const VIEWPORT = { width: 390, height: 844 };
const RATIO = 3;
// The game's design frame, letter-boxed into the page.
const FRAME = { width: 720, height: 1280 };

async function startServer(dir) {
  fs.writeFileSync(path.join(dir, 'secret'), SECRET + '\n', { mode: 0o600 });
  const env = { ...process.env };
  delete env.DURAK_SECRET_CODE;
  const server = childProcess.spawn(
    process.env.DURAK_SERVER,
    [
      '--listen=127.0.0.1:0',
      `--database=${path.join(dir, 'db.sqlite')}`,
      `--secret-code-file=${path.join(dir, 'secret')}`,
      `--outbox=${path.join(dir, 'outbox')}`,
      `--avatars=${path.join(dir, 'avatars')}`,
      `--web-root=${process.env.DURAK_WEB_ROOT}`,
      '--threads=2',
    ],
    { env, stdio: ['ignore', 'pipe', fs.openSync(path.join(dir, 'stderr.log'), 'a')] },
  );
  const port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    server.on('exit', (code) => reject(new Error(`durak-server ended (${code})`)));
  });
  return { server, base: `http://127.0.0.1:${port}` };
}

// A point of the design frame in the page's CSS pixels.
function pagePoint(x, y) {
  const scale = Math.min(VIEWPORT.width / FRAME.width, VIEWPORT.height / FRAME.height);
  return {
    x: (VIEWPORT.width - FRAME.width * scale) / 2 + x * scale,
    y: (VIEWPORT.height - FRAME.height * scale) / 2 + y * scale,
  };
}

async function tap(page, x, y) {
  const point = pagePoint(x, y);
  await page.touchscreen.tap(point.x, point.y);
  await page.waitForTimeout(600);
}

async function shot(page, name) {
  if (!process.env.DURAK_SHOTS) return;
  fs.mkdirSync(process.env.DURAK_SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(process.env.DURAK_SHOTS, `${name}.png`) });
}

// How long the game's frames took to run and draw over the next `ms`, as the page records them.
async function frameTimes(page, ms) {
  const before = await page.evaluate(() => Module.durakFrameMs.length);
  await page.waitForTimeout(ms);
  return page.evaluate((from) => Module.durakFrameMs.slice(from), before);
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return {
    frames: times.length,
    medianMs: Number(sorted[Math.floor(sorted.length / 2)].toFixed(1)),
    longestMs: Number(sorted[sorted.length - 1].toFixed(1)),
  };
}

async function openGame(context, base) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${base}/play/`);
  await page.waitForFunction(() => window.Module && Module.durakFirstFrameMs, null, {
    timeout: 30000,
  });
  return { page, errors };
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-play-'));
  const { server, base } = await startServer(dir);
  const browser = await chromium.launch({
    executablePath: process.env.DURAK_CHROMIUM,
    args: [
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      // WebGL without a GPU.
      '--use-gl=angle',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
    ],
  });
  try {
    const context = await browser.newContext({
      viewport: VIEWPORT,
      deviceScaleFactor: RATIO,
      hasTouch: true,
      isMobile: true,
      locale: 'en-US',
    });
    const { page, errors } = await openGame(context, base);

    const loading = await page.evaluate(() => ({
      firstFrameMs: Math.round(Module.durakFirstFrameMs),
      compressedBytes: performance
        .getEntriesByType('resource')
        .concat(performance.getEntriesByType('navigation'))
        .reduce((sum, entry) => sum + entry.encodedBodySize, 0),
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    }));
    // The canvas is drawn at the device's pixels, not the page's.
    assert.deepEqual(loading.canvas, [VIEWPORT.width * RATIO, VIEWPORT.height * RATIO]);
    await page.waitForTimeout(1500);
    await shot(page, 'menu-en');

    // The menu's first button, "Single game", opens the setup of a game against bots; its
    // start button deals. Sound plays by then (headless Chromium lets it start before a touch,
    // so the wait for the first touch is not seen here).
    const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext.state);
    await tap(page, 360, 640);
    const audioAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext.state);
    assert.equal(audioAfter, 'running');
    await shot(page, 'setup-en');
    await tap(page, 360, 1005);
    const dealing = summary(await frameTimes(page, 4000));
    await shot(page, 'game-en');

    // A reload ends the page mid-game; what was saved comes back from the browser's storage.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.durakFirstFrameMs, null, {
      timeout: 30000,
    });
    await page.waitForTimeout(1500);
    await shot(page, 'reloaded-en');
    const stored = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('/storage');
          open.onsuccess = () => {
            const names = [];
            const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openKeyCursor();
            cursor.onsuccess = () => {
              if (!cursor.result) return resolve(names);
              names.push(cursor.result.key);
              cursor.result.continue();
            };
          };
          open.onerror = () => resolve([]);
        }),
    );
    assert.ok(stored.some((name) => name.endsWith('/durak/preferences.sqlite')), String(stored));
    // "Single game" now offers the interrupted game.
    await tap(page, 360, 640);
    await shot(page, 'resume-offer-en');
    // Cancel, then the language button.
    await tap(page, 360, 818);
    await tap(page, 600, 1104);
    await shot(page, 'language-en');
    // Russian, kept over another reload; the interrupted game goes on.
    await tap(page, 360, 595);
    await shot(page, 'menu-ru');
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.durakFirstFrameMs, null, {
      timeout: 30000,
    });
    await page.waitForTimeout(1500);
    await shot(page, 'reloaded-ru');
    await tap(page, 360, 640);
    await tap(page, 360, 595);
    await page.waitForTimeout(1500);
    await shot(page, 'resumed-ru');

    assert.deepEqual(errors, []);
    console.log(JSON.stringify({ loading, dealing, audio: [audioBefore, audioAfter] }));
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
