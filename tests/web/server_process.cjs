// The real durak-server for the browser tests, on 127.0.0.1 at a port of its choosing, with its
// database, secret, outbox and avatars in the test's own directory and its log in server.log
// there; with a web root it serves a web build at /play/ too.
//
// Environment: DURAK_SERVER (the binary).

'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// The started server: its process, its port and its address. Fails when it does not say where
// it listens within 20 seconds, or ends first.
async function startServer(dir, { secret, webRoot }) {
  fs.writeFileSync(path.join(dir, 'secret'), secret + '\n', { mode: 0o600 });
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
      ...(webRoot ? [`--web-root=${webRoot}`] : []),
      '--threads=2',
    ],
    { env, stdio: ['ignore', 'pipe', fs.openSync(path.join(dir, 'server.log'), 'a')] },
  );
  const port = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('durak-server did not start')), 20000);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /^listening on 127\.0\.0\.1:(\d+)$/m.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    server.on('exit', (code) => reject(new Error(`durak-server ended (${code})`)));
  });
  return { server, port, base: `http://127.0.0.1:${port}` };
}

module.exports = { startServer };
