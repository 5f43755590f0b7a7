// An online game in the browser against a phone of the online tests (e2e_phone, a process of its
// own), both on the same real durak-server on 127.0.0.1, which also serves the page. The phone
// opens the lobby and makes a game for two; in the browser, by taps only, the person opens the
// online panel, joins the game from the lobby's list and plays it to the results while the
// phone plays its own cards. Both see the game end, with the same fool. Screenshots
// (DURAK_SHOTS): the lobby, the game, the results.
//
// Environment: as play_page.cjs and server_process.cjs, and DURAK_PHONE (the e2e_phone binary).

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const page_ = require('./play_page.cjs');
const { startServer } = require('./server_process.cjs');
const { PhoneProcess } = require('./phone_process.cjs');

// The server's secret code, which the phone is built with (tests/server/server_process.h).
const SECRET = 'Test_secret_0123456789abcdefghijklmno';

// The build's files beside a deployment.json with the server's secret code: the page's own
// settings, its host the page's origin by default.
function webRootWithDeployment(dir) {
  const root = path.join(dir, 'play');
  fs.mkdirSync(root);
  for (const name of fs.readdirSync(process.env.DURAK_WEB_ROOT))
    fs.symlinkSync(path.join(process.env.DURAK_WEB_ROOT, name), path.join(root, name));
  fs.writeFileSync(path.join(root, 'deployment.json'), JSON.stringify({ secret_code: SECRET }));
  return root;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-play-online-'));
  const { server, port, base } = await startServer(dir, {
    secret: SECRET,
    webRoot: webRootWithDeployment(dir),
  });
  const phone = new PhoneProcess(process.env.DURAK_PHONE, {
    port,
    dir: path.join(dir, 'phone'),
    model: 'Phone',
    seed: 3,
  });
  const { browser, context } = await page_.launchBrowser();
  try {
    const phoneAccount = (await phone.do('open')).netindex;
    const made = await phone.do('make 2 0 0');

    const { page, errors, log } = await page_.openGame(context, `${base}/play/`);
    await page.waitForTimeout(1000);
    await page_.tap(page, page_.PLACES.menuOnline, 3000);
    await page_.shot(page, 'online-lobby-en');
    // The lobby's list comes with one of its polls, later on a busy machine: the first game is
    // tapped until the server has seated the page in it.
    const joinedLine = new RegExp(`event=game_joined game=${made.game} account=(\\d+)`);
    const serverLog = () => fs.readFileSync(path.join(dir, 'server.log'), 'utf8');
    for (let taps = 0; !joinedLine.test(serverLog()); taps++) {
      if (taps === 30) {
        await page_.shot(page, 'online-lobby-not-joined');
        assert.fail(
          `the page never joined the phone's game; it shows ${await page_.showing(page)}, ` +
            `its last console lines:\n${log.join('\n')}\nthe server's log:\n${serverLog()}`,
        );
      }
      await page_.tap(page, page_.PLACES.lobbyFirstGame, 2000);
    }
    const table = await phone.do('waittable', 60);
    assert.equal(table.players.split('\x1f').length, 2, JSON.stringify(table));
    await phone.do('autoplay on');
    await page.waitForFunction(() => ['table', 'move'].includes(Module.durakShowing), null, {
      timeout: 30000,
    });

    let shotTaken = false;
    const taps = await page_.playToResults(page, {
      onTap: async (count) => {
        if (count !== 20 || shotTaken) return;
        shotTaken = true;
        await page_.shot(page, 'online-game-en');
      },
    });
    const end = await phone.do('waitend', 120);
    await page.waitForTimeout(1500);
    await page_.shot(page, 'online-results-en');

    // The page and the phone played the same game: the server seated the browser's guest
    // beside the phone's, and the phone's results name both.
    const joined = joinedLine.exec(serverLog());
    assert.ok(joined, 'the server seated nobody in the game');
    assert.notEqual(joined[1], phoneAccount);
    const seated = end.results.split('\x1f').map((result) => result.split(':')[0]);
    assert.deepEqual([...seated].sort(), [phoneAccount, joined[1]].sort(), end.results);
    assert.deepEqual(errors, []);
    console.log(JSON.stringify({ game: made.game, taps, phoneCards: end.cards, results: end.results }));
  } finally {
    phone.stop();
    await browser.close();
    server.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
