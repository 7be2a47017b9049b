// The browser's game in headless Chromium (software GL), served by fintide-server --web-port on
// loopback: the menu comes up, a tap starts the hunt, what was stored survives a reload, and a
// corrupt store is set aside. The trace the page writes to its console is what the checks read;
// taps go where the game lays its controls out, at a size and pixel ratio other than the
// desktop's default.
//
//   node tests/platform/web/page_test.mjs BUILD_WEB_DIR FINTIDE_SERVER
// Exits 77 (skipped) when the web build, Chromium or the driver is missing.
import path from 'node:path';

import { Checks, expect, kWaitMs, launchChromium, Lines, loadDriver, parseTrace, startServer, tap,
         traced } from './page_harness.mjs';

const webBuild = path.resolve(process.argv[2] || 'build-web');
const serverProgram = path.resolve(process.argv[3] || 'build/src/fintide-server');
const root = path.join(webBuild, 'web');
const chromium = await loadDriver(webBuild, [serverProgram]);

const stored = text => text === 'fintide: preferences stored';
// The level the menu's caption shows once it has drawn: the last text traced for it.
function shownLevel(lines) {
  const captions = lines.map(parseTrace)
                        .filter(l => l && l.event === 'label' && l.object === 'level');
  const shown = captions.length && /^LEVEL: (\d+)$/.exec(captions[captions.length - 1].text);
  return shown ? Number(shown[1]) : NaN;
}
const firstFrame = t => t.startsWith('fintide: first frame drawn');

let log;
const checks = new Checks({ report: () => {
  if (log) console.log('--- the page\'s console ---\n' + log.shown(t => !t.startsWith('{')));
} });
const server = await startServer(serverProgram, root);
const origin = `http://127.0.0.1:${server.webPort}`;
const url = `${origin}/index.html?trace&seed=1`;
const browser = await launchChromium(chromium);
try {
  // Not the desktop's 1280x720 at one pixel a point: the taps must follow the layout.
  const context = await browser.newContext({ viewport: { width: 960, height: 600 },
                                             deviceScaleFactor: 1.5, hasTouch: true });
  const page = await context.newPage();
  log = Lines.ofPage(page);
  let level = 0;  // the level stored before the reload

  await checks.run('the menu appears with its captions', async () => {
    await page.goto(url);
    await log.wait('menu scene', traced('scene', { name: 'menu' }));
    await log.wait('first frame', firstFrame);
    level = shownLevel(log.lines);
    expect(level >= 1, 'no level caption before the first frame');
    // A first start stores the defaults.
    await log.wait('first start defaults', traced('pref', { key: 'ad', value: 0 }));
  });

  await checks.run('a tap on the graphics slider is stored', async () => {
    const mark = log.mark();
    await tap(page, 'quality slider', 0.98);  // its right end
    await log.wait('quality stored', traced('pref', { key: 'SetQualityLevel', value: 1.0 }), mark);
  });

  await checks.run('taps on single player and the open sea start the hunt', async () => {
    const mark = log.mark();
    await tap(page, 'single player');
    await log.wait('sea choice', traced('active', { object: 'map buttons', active: true }), mark);
    await tap(page, 'play Hra');
    await log.wait('hunt scene', traced('scene', { name: 'Hra' }), mark);
    await log.wait('store copied', stored, log.mark());
    // What the hunt stored last is what the menu must show after the reload.
    const levels = log.since(mark).map(parseTrace)
                      .filter(l => l && l.event === 'pref' && l.key === 'level');
    if (levels.length) level = levels[levels.length - 1].value;
  });

  await checks.run('the stored level and choices survive a reload', async () => {
    const mark = log.mark();
    await page.reload();
    await log.wait('menu scene', traced('scene', { name: 'menu' }), mark);
    await log.wait('first frame', firstFrame, mark);
    expect(shownLevel(log.since(mark)) === level,
           `the menu shows level ${shownLevel(log.since(mark))}, stored ${level}`);
    await log.wait('stored quality', traced('pref', { key: 'SetQualityLevel', value: 1.0 }), mark);
    expect(!log.since(mark).some(traced('pref', { key: 'ad' })),
           'the first start\'s defaults were stored again: the store was lost');
  });

  await checks.run('a corrupt store is set aside and a fresh one started', async () => {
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
  await checks.run('a hunt opened by its address plays its sea once the sound device opens', async () => {
    // The sea asks for its loops in the first frame; the device opens after that frame.
    const mark = log.mark();
    await page.goto(`${origin}/index.html?trace&seed=1&scene=Hra`);
    await log.wait('first frame', firstFrame, mark);
    // OpenAL's sources as emscripten's library keeps them: 4114 is AL_PLAYING.
    await page.waitForFunction(() => typeof AL !== 'undefined' && AL.currentCtx &&
        Object.values(AL.currentCtx.sources).filter(s => s.looping && s.state === 4114).length === 2,
        null, { timeout: kWaitMs });
  });
  await checks.run('a start that fails says why on the page, and keeps saying it', async () => {
    // What the game refuses, and files that never arrive.
    const cases = [
      { query: '&scene=NoSuchSea', blocked: null, shows: 'no scene named "NoSuchSea"' },
      { query: '', blocked: 'fintide.wasm', shows: 'fintide.wasm did not start' },
      { query: '', blocked: 'fintide.js', shows: 'fintide.js could not be loaded' },
    ];
    const status = () => document.getElementById('status').textContent;
    for (const { query, blocked, shows } of cases) {
      const failing = await context.newPage();
      try {
        if (blocked) await failing.route(`**/${blocked}`, route => route.abort());
        await failing.goto(url + query);
        await failing.waitForFunction(`(${status})().includes(${JSON.stringify(shows)})`, null,
                                      { timeout: kWaitMs });
        // The runtime's own status updates come a moment after a failed start.
        await failing.evaluate(() => new Promise(resolve => setTimeout(resolve, 100)));
        const shown = await failing.evaluate(status);
        expect(shown.includes(shows), `the page said "${shown}", not "${shows}"`);
      } finally {
        await failing.close();
      }
    }
  });
} finally {
  await browser.close();
}
checks.finish();
