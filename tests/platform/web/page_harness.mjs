// What the page's tests share: fintide-server on loopback, headless Chromium (software GL), the
// page's console as lines to wait for, and taps where the game itself lays a control out.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

// Everything a test waits for is bounded: a hung page fails instead of holding ctest.
export const kWaitMs = 60000;
const chromiumPath = '/usr/bin/chromium';

// The driver, or an exit with 77 (skipped) when the web build, Chromium or a program is missing.
export async function loadDriver(webBuild, programs) {
  const driver = path.join(webBuild, 'deps/node_modules/playwright-core/index.mjs');
  for (const needed of [path.join(webBuild, 'web/fintide.js'), driver, chromiumPath, ...programs]) {
    if (!fs.existsSync(needed)) {
      console.log(`skipped: ${needed} is missing (make web builds the page and fetches the driver)`);
      process.exit(77);
    }
  }
  return (await import(driver)).chromium;
}

export function launchChromium(chromium) {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
  });
}

// A free loopback port (TCP; the server's ENet side takes the same number over UDP).
export function freePort() {
  return new Promise(resolve => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export async function startServer(serverProgram, root) {
  const [port, webPort] = [await freePort(), await freePort()];
  const child = spawn(serverProgram, ['--host', '127.0.0.1', '--port', String(port), '--web-port',
                                      String(webPort), '--web-root', root],
                      { stdio: ['ignore', 'inherit', 'inherit'] });
  onExit(child);
  // Up once its web port answers; bounded like every wait here.
  for (let tries = 0; tries < 100; ++tries) {
    const up = await new Promise(resolve => {
      const socket = net.connect(webPort, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return { child, port, webPort };
    await sleep(100);
  }
  child.kill();
  throw new Error('fintide-server did not open its web port within 10 s');
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));

// Lines as they come (a page's console, a program's trace file), with waits for one that
// matches.
export class Lines {
  constructor() {
    this.lines = [];
    this.times = [];  // when each line came, ms after the test started
    this.waiters = [];
  }
  static ofPage(page) {
    const lines = new Lines();
    page.on('console', m => lines.add(m.text()));
    page.on('pageerror', e => lines.add(`pageerror: ${e.message}`));
    return lines;
  }
  add(text) {
    this.lines.push(text);
    this.times.push(performance.now());
    for (const w of [...this.waiters]) {
      if (w.match(text)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(text);
      }
    }
  }
  mark() { return this.lines.length; }
  // The lines for which keep() holds, each with the second it came: what a failure prints.
  shown(keep = () => true) {
    return this.lines.map((text, i) => `${(this.times[i] / 1000).toFixed(1).padStart(6)} s ${text}`)
                     .filter((_, i) => keep(this.lines[i])).join('\n');
  }
  since(mark) { return this.lines.slice(mark); }
  // The first line from `mark` on for which match() holds.
  wait(what, match, mark = 0) {
    const seen = this.lines.slice(mark).find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${what} within ${kWaitMs} ms`)), kWaitMs);
      this.waiters.push({ match, resolve: t => { clearTimeout(timer); resolve(t); } });
    });
  }
}

// Until cond() holds, checked every 100 ms.
export async function waitUntil(what, cond) {
  for (const end = Date.now() + kWaitMs; Date.now() < end; await sleep(100)) {
    if (cond()) return;
  }
  throw new Error(`no ${what} within ${kWaitMs} ms`);
}

// A trace file another program writes, read as it grows, until stop().
export function followFile(file) {
  const lines = new Lines();
  let offset = 0, partial = '';
  const timer = setInterval(() => {
    let text = '';
    try {
      const fd = fs.openSync(file, 'r');
      const buffer = Buffer.alloc(1 << 20);
      for (let n; (n = fs.readSync(fd, buffer, 0, buffer.length, offset)) > 0;) {
        offset += n;
        text += buffer.toString('utf8', 0, n);
      }
      fs.closeSync(fd);
    } catch {
      return;  // not written yet
    }
    const parts = (partial + text).split('\n');
    partial = parts.pop();
    parts.forEach(line => lines.add(line));
  }, 100);
  lines.stop = () => clearInterval(timer);
  return lines;
}

// The JSON trace line of `event` whose fields hold these values, as a match for Lines.wait.
export const traced = (event, fields = {}) => text => {
  const line = parseTrace(text);
  return !!line && line.event === event &&
         Object.entries(fields).every(([k, v]) => line[k] === v);
};
export function parseTrace(text) {
  if (!text.startsWith('{')) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// Where the game has laid out the control it names (a widget's object, a GUI caption), in the
// page's pixels, once it is on screen.
export async function controlRect(page, name) {
  for (const end = Date.now() + kWaitMs; Date.now() < end; await sleep(100)) {
    const rect = await page.evaluate(
        n => typeof Module !== 'undefined' && Module.calledRun ? Module.fintideControlRect(n) : null,
        name);
    if (rect) return rect;
  }
  throw new Error(`"${name}" was not on screen within ${kWaitMs} ms`);
}
// A tap at a fraction of the control's rect (its middle by default).
export async function tap(page, name, fx = 0.5, fy = 0.5) {
  const r = await controlRect(page, name);
  await page.touchscreen.tap(r.x + r.w * fx, r.y + r.h * fy);
}

// A whole test's time: a step that hangs fails the test with what it saw, well before ctest
// stops it at 300 s and prints nothing of the page.
export const kTestBudgetMs = 240000;

// Named checks, each counted; the summary line ctest's runner reads. `report` prints what the
// test saw; it runs once, when the test ends with a failure or runs out of its time.
export class Checks {
  // `chained`: each check builds on the one before, so after a failure the rest are skipped
  // (their waits would only run the test past its timeout before it prints what it saw).
  constructor({ chained = false, report = () => {} } = {}) {
    this.chained = chained;
    this.report = report;
    this.passes = 0;
    this.failures = 0;
    this.current = null;
    // unref: a test that ends in time is not held up by it.
    setTimeout(() => {
      console.log(`FAILED: ${this.current ?? 'the test'}: the test ran out of its ` +
                  `${kTestBudgetMs / 1000} s`);
      this.failures += 1;
      this.finish();
    }, kTestBudgetMs).unref();
  }
  async run(name, body) {
    if (this.chained && this.failures) {
      console.log(`skipped: ${name}`);
      return;
    }
    this.current = name;
    const start = Date.now();
    const took = () => `${((Date.now() - start) / 1000).toFixed(1)} s`;
    try {
      await body();
      this.passes += 1;
      console.log(`ok: ${name} (${took()})`);
    } catch (e) {
      this.failures += 1;
      console.log(`FAILED: ${name} (${took()}): ${e.message}`);
    }
    this.current = null;
  }
  // Exits; the programs a test started are stopped by their exit hooks (see onExit).
  finish() {
    if (this.failures) this.report();
    console.log(`${this.passes} passed, ${this.failures} failed`);
    process.exit(this.failures ? 1 : 0);
  }
}

// A program the test started stops with the test, however it ends.
export function onExit(child) {
  process.on('exit', () => child.kill());
  return child;
}
export function expect(condition, message) {
  if (!condition) throw new Error(message);
}
