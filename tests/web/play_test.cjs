// The browser game at /play/ in headless Chromium, served by the real durak-server on 127.0.0.1
// from a web build (scripts/build-web), on a phone-sized page, by taps only: the page draws the
// menu at the device's resolution; a single game against a bot (the smallest deck) is played to the results; the
// language is switched to Russian and a second game begun; a reload ends the page mid-game, and
// the page comes back in Russian, with the stored files in its IndexedDB and the interrupted game
// offered, which is resumed and played to the results. Quotes the compressed download, the time
// to the first drawn frame and the frame times of the deal and the first round. The screenshots
// (DURAK_SHOTS) show the menu, a game and the results in both languages.
//
// Environment: as play_page.cjs and server_process.cjs, and DURAK_WEB_ROOT (the build's play
// directory).

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const page_ = require('./play_page.cjs');
const { startServer } = require('./server_process.cjs');
const { PLACES, tap, shot } = page_;

const SECRET = 'Web_play_secret_0123456789abcdefghijk';
// The page's files, compressed as the server sends them.
const DOWNLOAD_BUDGET = 6 * 1024 * 1024;

function storedFiles(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open('/storage');
        open.onsuccess = () => {
          const names = [];
          const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
          const cursor = store.openKeyCursor();
          cursor.onsuccess = () => {
            if (!cursor.result) return resolve(names);
            names.push(cursor.result.key);
            cursor.result.continue();
          };
        };
        open.onerror = () => resolve([]);
      }),
  );
}

// Until the person may move: the deal is over, the first cards lie on the table.
async function shotOnMove(page, name) {
  await page_.waitShowing(page, 'move');
  await page.waitForTimeout(500);
  await shot(page, name);
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-play-'));
  const { server, base } = await startServer(dir, {
    secret: SECRET,
    webRoot: process.env.DURAK_WEB_ROOT,
  });
  const { browser, context } = await page_.launchBrowser();
  try {
    const { page, errors } = await page_.openGame(context, `${base}/play/`);
    const loading = await page_.loading(page);
    // The canvas is drawn at the device's pixels, not the page's.
    assert.deepEqual(loading.canvas, [390 * 3, 844 * 3]);
    assert.ok(loading.compressedBytes <= DOWNLOAD_BUDGET, String(loading.compressedBytes));
    assert.equal(await page_.language(page), 'en');
    await page.waitForTimeout(1000);
    await shot(page, 'menu-en');

    // "Single game" opens the setup, where the smallest deck keeps the games short; its start
    // button deals. Sound plays by then (headless
    // Chromium lets it start before a touch, so the wait for the first touch is not seen here).
    await tap(page, PLACES.menuSingle);
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext.state);
    assert.equal(audio, 'running');
    await tap(page, PLACES.setupDeck);
    await tap(page, PLACES.deckSmallest);
    await tap(page, PLACES.setupStart, 0);
    const dealing = page_.frameSummary(await page_.frameTimes(page, 5000));
    await shotOnMove(page, 'game-en');
    const firstGameTaps = await page_.playToResults(page);
    await page.waitForTimeout(1500);
    await shot(page, 'results-en');

    // Back in the menu, the language button and Russian.
    await tap(page, PLACES.resultsEnd, 1000);
    await page_.waitShowing(page, 'menu');
    await tap(page, PLACES.menuLanguage);
    await tap(page, PLACES.languageRussian, 1000);
    assert.equal(await page_.language(page), 'ru');
    await shot(page, 'menu-ru');

    // A second game, ended by a reload: the language and the game come back from the
    // browser's storage, and "Single game" offers the interrupted game.
    await tap(page, PLACES.menuSingle);
    await tap(page, PLACES.setupStart);
    await shotOnMove(page, 'game-ru');
    await page_.reload(page);
    const stored = await storedFiles(page);
    assert.ok(stored.some((name) => name.endsWith('/durak/preferences.sqlite')), String(stored));
    assert.equal(await page_.language(page), 'ru');
    await tap(page, PLACES.menuSingle);
    assert.equal(await page_.showing(page), 'question');
    await shot(page, 'resume-offer-ru');
    await tap(page, PLACES.offerYes);
    const secondGameTaps = await page_.playToResults(page);
    await page.waitForTimeout(1500);
    await shot(page, 'results-ru');

    assert.deepEqual(errors, []);
    console.log(
      JSON.stringify({ loading, dealing, taps: [firstGameTaps, secondGameTaps], audio }),
    );
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
