// A phone of the online tests in a process of its own (tests/e2e/phone_process.h): the e2e_phone
// program, the app's screen with its own stores in a temporary directory, playing on the real
// durak-server. One command at a time, one line each way: "<seconds> <command> <arguments>" in,
// "@@ ok <fields>" or "@@ fail <why>" out, fields form-encoded; the phone's log is phone.log in
// its directory.

'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// How long past a command's own seconds the phone may take before it counts as hung.
const MARGIN_MS = 8000;

class PhoneProcess {
  constructor(binary, { port, dir, model, seed = 1, locale = 'en_US.UTF-8' }) {
    fs.mkdirSync(dir, { recursive: true });
    this.log = path.join(dir, 'phone.log');
    this.child = childProcess.spawn(
      binary,
      [`--port=${port}`, `--dir=${dir}`, `--model=${model}`, `--seed=${seed}`, `--locale=${locale}`],
      { stdio: ['pipe', 'pipe', fs.openSync(this.log, 'a')] },
    );
    this.buffer = '';
    this.waiting = null;
    this.child.stdout.on('data', (chunk) => {
      this.buffer += chunk;
      let end;
      while ((end = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, end);
        this.buffer = this.buffer.slice(end + 1);
        if (line.startsWith('@@ ') && this.waiting) this.waiting(line.slice(3));
      }
    });
    this.child.on('exit', (code, signal) => {
      if (this.waiting) this.waiting(`fail the phone ended (${code ?? signal})`);
    });
  }

  // Carries out a command; its reply's fields, or an error with the phone's last log lines.
  async do(command, seconds = 30) {
    const line = await new Promise((resolve) => {
      const timer = setTimeout(() => resolve('fail no answer in time'), seconds * 1000 + MARGIN_MS);
      this.waiting = (reply) => {
        clearTimeout(timer);
        this.waiting = null;
        resolve(reply);
      };
      this.child.stdin.write(`${seconds} ${command}\n`);
    });
    if (!line.startsWith('ok')) {
      const tail = fs.readFileSync(this.log, 'utf8').split('\n').slice(-25).join('\n');
      throw new Error(`phone: "${command}": ${line}\n${tail}`);
    }
    return Object.fromEntries(new URLSearchParams(line.slice(3)));
  }

  stop() {
    this.child.kill('SIGKILL');
  }
}

module.exports = { PhoneProcess };
