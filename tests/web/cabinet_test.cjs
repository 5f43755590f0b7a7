// The account page (cabinet.php) in headless Chromium against the real durak-server on
// 127.0.0.1: the player signs in as a guest over HTTP as the app does, opens the page through
// the address the app opens, renames, uploads an avatar and sees it served; forged forms without
// the page's CSRF token change nothing.
//
// Environment: DURAK_SERVER (the binary), DURAK_CHROMIUM (the browser), DURAK_WEB_MODULES (the
// node_modules directory holding playwright-core).

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { chromium } = require(path.join(process.env.DURAK_WEB_MODULES, 'playwright-core'));
const { startServer } = require('./server_process.cjs');

const SECRET = 'Web_test_secret_0123456789abcdefghijk';

// A PNG of one colour, made here so that the test carries no binary file.
function solidPng(width, height, [r, g, b]) {
  const table = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc = (bytes) => {
    let c = -1;
    for (const byte of bytes) c = table[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill([r, g, b]).flat())]);
  const pixels = zlib.deflateSync(Buffer.concat(Array(height).fill(row)));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', pixels),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('ascii'), 'PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

async function guestLogin(base) {
  const form = new URLSearchParams({
    secret_code: SECRET,
    netindex: '',
    regtoken: '',
    gametoken: '',
    netversion: '1.0',
    gamename: 'durak',
  });
  const reply = await fetch(`${base}/multiv3/multilogin/loginfree.php?timestamp=638712345678901234`, {
    method: 'POST',
    body: form,
  });
  assert.equal(reply.status, 200);
  const login = await reply.json();
  assert.equal(login.error, '2');
  return login;
}

// A page on another port of the same host that posts the rename form to the account page by
// itself, as a hostile site would; it cannot know the session's CSRF token.
function startForger(target) {
  const page = `<!DOCTYPE html><html><body>
<form id="f" method="post" action="${target}">
<input type="hidden" name="action" value="rename"><input type="hidden" name="name" value="Forged">
</form><script>document.getElementById('f').submit();</script></body></html>`;
  const server = http.createServer((_, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(page);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })),
  );
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'durak-web-test-'));
  const { server, base } = await startServer(dir, { secret: SECRET });
  let browser;
  let forger;
  const results = [];
  const check = async (name, body) => {
    try {
      await body();
      results.push([name, null]);
    } catch (error) {
      results.push([name, error]);
    }
  };
  try {
    const login = await guestLogin(base);
    browser = await chromium.launch({
      executablePath: process.env.DURAK_CHROMIUM,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
    const context = await browser.newContext();
    const page = await context.newPage();
    const cabinet = `${base}/multiv3/multilogin/cabinet.php`;

    await check('the app opens the page with its token and lands on a clean address', async () => {
      const reply = await page.goto(`${cabinet}?token=${login.netindex}_${login.gametoken}&lang=1`);
      assert.equal(reply.status(), 200);
      assert.equal((await context.cookies(cabinet)).filter((c) => c.name === 'durak_cabinet').length, 0,
        'the link alone signs nobody in');
      await Promise.all([page.waitForURL(`${cabinet}?lang=1`), page.click('form:has(input[name="signin"]) button')]);
      assert.equal(page.url(), `${cabinet}?lang=1`);
      assert.equal(await page.locator('h1').textContent(), 'Your account');
      const cookies = await context.cookies(cabinet);
      assert.equal(cookies.length, 1);
      assert.equal(cookies[0].httpOnly, true);
      assert.equal(cookies[0].sameSite, 'Strict');
      assert.ok(!(await page.content()).includes(login.gametoken), 'no token in the page');
    });

    await check('rename', async () => {
      await page.fill('input[name="name"]', 'Masha 2000!');
      await Promise.all([page.waitForURL(/msg=renamed/), page.click('form:has(input[name="name"]) button')]);
      assert.equal(await page.locator('.notice').textContent(), 'Your name is saved.');
      assert.equal(await page.locator('.player .name').textContent(), 'Masha2000');
    });

    const picture = solidPng(300, 200, [20, 90, 200]);
    await check('an uploaded avatar is shown and served', async () => {
      await page.setInputFiles('input[name="avatar"]', {
        name: 'me.png',
        mimeType: 'image/png',
        buffer: picture,
      });
      await Promise.all([page.waitForURL(/msg=avatar/), page.click('form:has(input[name="avatar"]) button')]);
      const img = page.locator('.player img');
      await img.waitFor();
      await page.waitForFunction(() => document.querySelector('.player img').complete);
      assert.equal(await img.evaluate((e) => e.naturalWidth), 128, 'the browser shows it');
      const served = await fetch(`${base}/image/users/av${login.netindex}.png?0.016?timestamp=1`);
      assert.equal(served.status, 200);
      assert.equal(served.headers.get('content-type'), 'image/png');
      assert.deepEqual(pngSize(Buffer.from(await served.arrayBuffer())), { width: 128, height: 128 });
    });

    await check('the rename form without its CSRF token is refused', async () => {
      await page.goto(`${cabinet}?lang=1`);
      await page.evaluate(() => {
        const form = document.querySelector('input[name="name"]').form;
        form.querySelector('input[name="csrf"]').remove();
        form.querySelector('input[name="name"]').value = 'NoToken';
      });
      const [reply] = await Promise.all([
        page.waitForResponse((r) => r.request().method() === 'POST'),
        page.click('form:has(input[name="name"]) button'),
      ]);
      assert.equal(reply.status(), 403);
      await page.goto(`${cabinet}?lang=1`);
      assert.equal(await page.locator('.player .name').textContent(), 'Masha2000');
    });

    await check('a form posted from another page is refused', async () => {
      forger = await startForger(`${cabinet}?lang=1`);
      const attack = await context.newPage();
      const [reply] = await Promise.all([
        attack.waitForResponse((r) => r.url().startsWith(cabinet) && r.request().method() === 'POST'),
        attack.goto(forger.url),
      ]);
      assert.equal(reply.status(), 403);
      await page.goto(`${cabinet}?lang=1`);
      assert.equal(await page.locator('.player .name').textContent(), 'Masha2000');
    });

    await check('a made-up token opens nothing', async () => {
      const other = await browser.newContext();
      const reply = await (await other.newPage()).goto(`${cabinet}?token=${login.netindex}_${'0'.repeat(32)}&lang=1`);
      assert.equal(reply.status(), 403);
      assert.equal((await other.cookies(cabinet)).length, 0);
      await other.close();
    });
  } finally {
    if (browser) await browser.close();
    if (forger) forger.server.close();
    server.kill('SIGTERM');
    await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
    fs.rmSync(dir, { recursive: true, force: true });
  }
  let failed = 0;
  for (const [name, error] of results) {
    if (error) {
      failed++;
      console.log(`FAIL ${name}\n${error.stack || error}`);
    } else {
      console.log(`ok   ${name}`);
    }
  }
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && results.length > 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
