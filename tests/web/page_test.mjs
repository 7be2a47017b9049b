// The browser's game in headless Chromium (software GL), served by fintide-server --web-port on
// loopback: the menu comes up, a tap starts the hunt, what was stored survives a reload, and a
// corrupt store is set aside. The trace the page writes to its console is what the checks read.
//
//   node tests/web/page_test.mjs BUILD_WEB_DIR FINTIDE_SERVER
// Exits 77 (skipped) when the web build, Chromium or the driver is missing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

const webBuild = path.resolve(process.argv[2] || 'build-web');
const serverProgram = path.resolve(process.argv[3] || 'build/src/fintide-server');
const root = path.join(webBuild, 'web');
const driver = path.join(webBuild, 'deps/node_modules/playwright-core/index.mjs');
const chromiumPath = '/usr/bin/chromium';
for (const needed of [path.join(root, 'fintide.js'), driver, chromiumPath, serverProgram]) {
  if (!fs.existsSync(needed)) {
    console.log(`skipped: ${needed} is missing (make web builds the page and fetches the driver)`);
    process.exit(77);
  }
}
const { chromium } = await import(driver);

// Everything the test waits for is bounded: a hung page fails instead of holding ctest.
const kWaitMs = 60000;
const kViewport = { width: 1280, height: 720 };

// A free loopback port for the server's ENet side and one for its web side.
function freePort() {
  return new Promise(resolve => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}
async function startServer() {
  const [port, webPort] = [await freePort(), await freePort()];
  const child = spawn(serverProgram, ['--host', '127.0.0.1', '--port', String(port), '--web-port',
                                      String(webPort), '--web-root', root],
                      { stdio: ['ignore', 'inherit', 'inherit'] });
  // Up once its web port answers; bounded like every wait here.
  for (let tries = 0; tries < 100; ++tries) {
    const up = await new Promise(resolve => {
      const socket = net.connect(webPort, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return { child, webPort };
    await new Promise(r => setTimeout(r, 100));
  }
  child.kill();
  throw new Error('fintide-server did not open its web port within 10 s');
}

// The page's console as lines, with waits for a line that matches.
class Console {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', m => this.add(m.text()));
    page.on('pageerror', e => this.add(`pageerror: ${e.message}`));
  }
  add(text) {
    this.lines.push(text);
    for (const w of [...this.waiters]) {
      if (w.match(text)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(text);
      }
    }
  }
  mark() { return this.lines.length; }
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

const traced = (event, fields) => text => {
  if (!text.startsWith('{')) return false;
  try {
    const line = JSON.parse(text);
    return line.event === event && Object.entries(fields).every(([k, v]) => line[k] === v);
  } catch {
    return false;
  }
};
const stored = text => text === 'fintide: preferences stored';

let failures = 0;
let passes = 0;
async function check(name, body) {
  try {
    await body();
    passes += 1;
    console.log(`ok: ${name}`);
  } catch (e) {
    failures += 1;
    console.log(`FAILED: ${name}: ${e.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// Centred buttons at this viewport: the menu lays them out from the screen's size.
const kSinglePlayer = [640, 324];
const kOpenSea = [460, 334];
const kQualityHigh = [300, 692];  // the graphics slider's right end

const server = await startServer();
const origin = `http://127.0.0.1:${server.webPort}`;
const url = `${origin}/index.html?trace&seed=1`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
});
try {
  const context = await browser.newContext({ viewport: kViewport, hasTouch: true });
  const page = await context.newPage();
  const log = new Console(page);

  await check('the menu appears with its captions', async () => {
    await page.goto(url);
    await log.wait('menu scene', traced('scene', { name: 'menu' }));
    await log.wait('level caption', traced('label', { object: 'level', text: 'LEVEL: 1' }));
    await log.wait('first frame', t => t.startsWith('fintide: first frame drawn'));
    // A first start stores the defaults.
    await log.wait('first start defaults', traced('pref', { key: 'ad', value: 0 }));
  });

  await check('a tap on the graphics slider is stored', async () => {
    const mark = log.mark();
    await page.touchscreen.tap(...kQualityHigh);
    await log.wait('quality stored', traced('pref', { key: 'SetQualityLevel', value: 1.0 }), mark);
  });

  await check('taps on single player and the open sea start the hunt', async () => {
    const mark = log.mark();
    await page.touchscreen.tap(...kSinglePlayer);
    await log.wait('sea choice', traced('active', { object: 'map buttons', active: true }), mark);
    await page.touchscreen.tap(...kOpenSea);
    await log.wait('hunt scene', traced('scene', { name: 'Hra' }), mark);
    await log.wait('store copied', stored, log.mark());
  });

  await check('the stored level and choices survive a reload', async () => {
    const mark = log.mark();
    await page.reload();
    await log.wait('menu scene', traced('scene', { name: 'menu' }), mark);
    await log.wait('level caption', traced('label', { object: 'level', text: 'LEVEL: 1' }), mark);
    await log.wait('stored quality', traced('pref', { key: 'SetQualityLevel', value: 1.0 }), mark);
    expect(!log.since(mark).some(traced('pref', { key: 'ad' })),
           'the first start\'s defaults were stored again: the store was lost');
  });

  await check('a corrupt store is set aside and a fresh one started', async () => {
    // The browser's database as the page keeps it: one record per file of the data folder.
    await page.goto(`${origin}/no-such-page`);
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.delete('/data/prefs.sqlite-wal');
        files.put({ timestamp: new Date(), mode: 33188,
                    contents: new TextEncoder().encode('not a preferences store') },
                  '/data/prefs.sqlite');
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      };
    }));
    const mark = log.mark();
    await page.goto(url);
    await log.wait('set-aside warning', t => /prefs: .* is unreadable .* moved it to/.test(t), mark);
    await log.wait('menu scene', traced('scene', { name: 'menu' }), mark);
    await log.wait('fresh defaults', traced('pref', { key: 'ad', value: 0 }), mark);
    await log.wait('store copied', stored, mark);
    const keys = await page.evaluate(() => new Promise(resolve => {
      const open = indexedDB.open('/data');
      open.onsuccess = () => {
        const all = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        all.onsuccess = () => resolve(all.result);
      };
    }));
    expect(keys.some(k => k.startsWith('/data/prefs.sqlite.corrupt-')),
           `no set-aside file among ${JSON.stringify(keys)}`);
  });
  if (failures) {
    console.log('--- the page\'s console ---\n' + log.lines.filter(t => !t.startsWith('{')).join('\n'));
  }
} finally {
  await browser.close();
  server.child.kill();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
