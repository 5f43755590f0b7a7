// What the browser game's tests share: Debian's chromium headless on a phone-sized page (390×844
// CSS pixels at a pixel ratio of 3, touch), taps at points of the game's 720×1280 design frame,
// screenshots, the page's measurements, and a person who plays a game by taps alone. The game
// comes from the real durak-server serving a web build at /play/ (server_process.cjs).
//
// The page tells what it shows (Module.durakShowing: menu, table, move, question, results) and
// in which language (Module.durakLanguage); the tests act only by taps.
//
// Environment: DURAK_CHROMIUM (the browser), DURAK_WEB_MODULES (the node_modules directory
// holding playwright-core), DURAK_SHOTS (optional: a directory for the screenshots).

'use strict';

const fs = require('node:fs');
const path = require('node:path');

const { chromium } = require(path.join(process.env.DURAK_WEB_MODULES, 'playwright-core'));

const VIEWPORT = { width: 390, height: 844 };
const RATIO = 3;
// The game's design frame, letter-boxed into the page.
const FRAME = { width: 720, height: 1280 };

// Where the game's buttons stand in the design frame.
const PLACES = {
  menuSingle: [360, 673],
  menuOnline: [360, 808],
  setupStart: [360, 1005],
  // The deck's list on the setup, and its first row, 24 cards.
  setupDeck: [517, 562],
  deckSmallest: [300, 390],
  menuLanguage: [600, 1104],
  languageRussian: [360, 595],
  // The resume offer: yes and cancel.
  offerYes: [360, 595],
  offerCancel: [360, 818],
  // Pass or take, right above the person's fan.
  playButton: [600, 962],
  // The transfer-or-cover question's first answer.
  questionFirst: [360, 595],
  lobbyFirstGame: [360, 650],
  // The results' button back to the menu.
  resultsEnd: [362, 882],
};
// The person's fan: a row of taps across it finds every card, the uncovered edge of each.
const FAN_Y = 1110;
const FAN_XS = [150, 210, 270, 330, 390, 450, 510, 570];

async function launchBrowser() {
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
  return { browser, context: await phoneContext(browser) };
}

// A fresh phone-sized page context of its own: no cache, no stored data.
function phoneContext(browser) {
  return browser.newContext({
    viewport: VIEWPORT,
    deviceScaleFactor: RATIO,
    hasTouch: true,
    isMobile: true,
    locale: 'en-US',
  });
}

async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.durakFirstFrameMs, null, {
    timeout: 30000,
  });
}

// A new page of the game; what its scripts throw is collected in `errors`, the last lines the
// game wrote to the console in `log` (for a failure to show).
async function openGame(context, address) {
  const page = await context.newPage();
  const errors = [];
  const log = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    log.push(message.text());
    if (log.length > 40) log.shift();
  });
  await page.goto(address);
  await waitForFirstFrame(page);
  return { page, errors, log };
}

async function reload(page) {
  await page.reload();
  await waitForFirstFrame(page);
  await page.waitForTimeout(1000);
}

// A point of the design frame in the page's CSS pixels.
function pagePoint([x, y]) {
  const scale = Math.min(VIEWPORT.width / FRAME.width, VIEWPORT.height / FRAME.height);
  return {
    x: (VIEWPORT.width - FRAME.width * scale) / 2 + x * scale,
    y: (VIEWPORT.height - FRAME.height * scale) / 2 + y * scale,
  };
}

async function tap(page, place, settle = 600) {
  const point = pagePoint(place);
  await page.touchscreen.tap(point.x, point.y);
  await page.waitForTimeout(settle);
}

async function shot(page, name) {
  if (!process.env.DURAK_SHOTS) return;
  fs.mkdirSync(process.env.DURAK_SHOTS, { recursive: true });
  // A picture for people: a busy machine that draws no frame in time costs the picture, not
  // the test.
  await page
    .screenshot({ path: path.join(process.env.DURAK_SHOTS, `${name}.png`), timeout: 60000 })
    .catch((error) => console.error(`no screenshot ${name}: ${error.message.split('\n')[0]}`));
}

function showing(page) {
  return page.evaluate(() => Module.durakShowing);
}

function language(page) {
  return page.evaluate(() => Module.durakLanguage);
}

async function waitShowing(page, wanted, timeout = 30000) {
  await page.waitForFunction((w) => Module.durakShowing === w, wanted, { timeout });
}

// What the page measured of its loading: when the first frame was drawn after navigation, the
// compressed bytes of every file it fetched, and the canvas's size in device pixels.
function loading(page) {
  return page.evaluate(() => ({
    firstFrameMs: Math.round(Module.durakFirstFrameMs),
    compressedBytes: performance
      .getEntriesByType('resource')
      .concat(performance.getEntriesByType('navigation'))
      .reduce((sum, entry) => sum + entry.encodedBodySize, 0),
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  }));
}

// How long the game's frames took to run and draw over the next `ms`, as the page records them.
async function frameTimes(page, ms) {
  const before = await page.evaluate(() => Module.durakFrameMs.length);
  await page.waitForTimeout(ms);
  return page.evaluate((from) => Module.durakFrameMs.slice(from), before);
}

function frameSummary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return {
    frames: times.length,
    medianMs: Number(sorted[Math.floor(sorted.length / 2)].toFixed(1)),
    longestMs: Number(sorted[sorted.length - 1].toFixed(1)),
  };
}

// One step of a person who plays by taps: on his move a tap on the next point of the fan (a card
// that may not be played is refused), after a round of the fan without a move the pass or take
// button; a question gets its first answer. `fan` keeps his place in the fan between steps.
// Returns what the page showed and whether he tapped a move.
async function playStep(page, fan) {
  const now = await showing(page);
  if (now === 'question') {
    await tap(page, PLACES.questionFirst, 400);
  } else if (now === 'move') {
    if (fan.at === FAN_XS.length) {
      fan.at = 0;
      await tap(page, PLACES.playButton, 200);
    } else {
      await tap(page, [FAN_XS[fan.at++], FAN_Y], 150);
    }
    return { now, moved: true };
  } else if (now !== 'results') {
    fan.at = 0;
    await page.waitForTimeout(100);
  }
  return { now, moved: false };
}

// The person plays by taps until the results show. Returns the taps it took.
async function playToResults(page, { timeoutMs = 480000, onTap = async () => {} } = {}) {
  const until = Date.now() + timeoutMs;
  const fan = { at: 0 };
  let taps = 0;
  while (Date.now() < until) {
    const { now, moved } = await playStep(page, fan);
    if (now === 'results') return taps;
    if (moved) await onTap(++taps);
  }
  await shot(page, 'no-results');
  throw new Error(`no results after ${timeoutMs} ms of play (${taps} taps)`);
}

// The person plays by taps for `ms`, or until the results show. Returns the taps it took.
async function playFor(page, ms) {
  const until = Date.now() + ms;
  const fan = { at: 0 };
  let taps = 0;
  while (Date.now() < until) {
    const { now, moved } = await playStep(page, fan);
    if (now === 'results') break;
    if (moved) ++taps;
  }
  return taps;
}

module.exports = {
  PLACES,
  launchBrowser,
  phoneContext,
  openGame,
  reload,
  tap,
  shot,
  showing,
  language,
  waitShowing,
  loading,
  frameTimes,
  frameSummary,
  playToResults,
  playFor,
};
