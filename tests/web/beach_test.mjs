// A browser player and a desktop bot in one beach of one fintide-server on loopback: the bot
// (fintide --headless --bot --bot-host) opens a beach, the page taps ONLINE, OPEN SEA and JOIN
// RANDOM into it and JOIN in the room, no advert card covers the beach, the page's shark swims
// and lunges until it scores, and each one's trace shows the other's changed score as the
// other's own scoreboard has it.
//
//   node tests/web/beach_test.mjs BUILD_WEB_DIR FINTIDE_SERVER FINTIDE
// Exits 77 (skipped) when the web build, Chromium or the driver is missing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Checks, controlRect, expect, followFile, kWaitMs, launchChromium, Lines, loadDriver,
         parseTrace, sleep, startServer, tap, traced, waitUntil } from './page_harness.mjs';

const webBuild = path.resolve(process.argv[2] || 'build-web');
const serverProgram = path.resolve(process.argv[3] || 'build/src/fintide-server');
const gameProgram = path.resolve(process.argv[4] || 'build/src/fintide');
const chromium = await loadDriver(webBuild, [serverProgram, gameProgram]);

// The scores a trace shows for `actor`, as seen by its own player or by another one.
function scores(lines, actor, own) {
  return new Set(lines.map(parseTrace)
                   .filter(l => l && l.event === 'score' && l.actor === actor && l.own === own)
                   .map(l => l.kills));
}
// A score above zero (one that has changed) that both traces show, or undefined.
const shared = (a, b) => [...a].find(kills => kills > 0 && b.has(kills));

// A lunge lasts a second; a press during one is lost.
const kLungeMs = 1100;
// What a failure prints of each trace.
const kShownEvents = ['scene', 'network', 'gui_press', 'advert', 'score'];

const checks = new Checks();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fintide-beach-'));
const server = await startServer(serverProgram, path.join(webBuild, 'web'));
const botTrace = path.join(work, 'bot.jsonl');
// Bounded by its own run time besides the kill at the end.
const bot = spawn(gameProgram, ['--headless', '--bot', '--bot-host', '--seconds', '150', '--seed',
                                '7', '--server', `127.0.0.1:${server.port}`, '--trace', botTrace,
                                '--data-dir', path.join(work, 'bot')],
                  { stdio: ['ignore', 'ignore', 'inherit'] });
const botLog = followFile(botTrace);
const browser = await launchChromium(chromium);
let page, log;
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 },
                                             hasTouch: true });
  page = await context.newPage();
  log = Lines.ofPage(page);
  let pageActor, botActor, joinMark;

  await checks.run('the bot opens a beach and the page joins it through the lobby', async () => {
    await botLog.wait('the bot\'s beach', traced('network', { what: 'room created' }));
    await page.goto(`http://127.0.0.1:${server.webPort}/index.html?trace&seed=1`);
    await log.wait('menu scene', traced('scene', { name: 'menu' }));
    await tap(page, 'online');
    await log.wait('the maps', traced('active', { object: 'map buttons', active: true }));
    await tap(page, 'play Hra');
    await log.wait('connected', traced('network', { what: 'connected' }));
    await tap(page, 'JOIN RANDOM');
    const joined = parseTrace(await log.wait('joined', traced('network', { what: 'joined room' })));
    pageActor = joined.actor;
    await log.wait('the beach', traced('scene', { name: 'Hra' }));
    // The lobby's rows have JOIN buttons too: tap the room's once its screen is up.
    await controlRect(page, 'LEAVE ROOM');
    joinMark = log.mark();
    await tap(page, 'JOIN');
    await log.wait('the room\'s JOIN', traced('gui_press', { caption: 'JOIN' }), joinMark);
  });

  await checks.run('the shark\'s advert opens no card over the beach', async () => {
    const advert = parseTrace(await log.wait('the shark\'s advert', traced('advert'), joinMark));
    expect(advert.card === false, `the advert card opened over the beach: ${JSON.stringify(advert)}`);
  });

  await checks.run('the page\'s shark swims and lunges until it scores', async () => {
    // No trace tells where food swims once dropped, so the page hunts as a player who cannot
    // aim would: straight on from the spawn, which faces the middle where the food's paths
    // loop, lunging as often as a lunge allows; the sea's edge turns the shark back toward the
    // nearest food.
    const scored = () => [...scores(log.lines, pageActor, true)].some(kills => kills > 0);
    const start = Date.now();
    let lunges = 0;
    await page.keyboard.down('ArrowUp');
    try {
      for (const end = start + kWaitMs; !scored() && Date.now() < end; await sleep(kLungeMs)) {
        await page.keyboard.press(' ');
        ++lunges;
      }
    } finally {
      await page.keyboard.up('ArrowUp');
    }
    expect(scored(), `the page's shark scored nothing in ${lunges} lunges within ${kWaitMs} ms`);
    console.log(`the page's shark scored after ${lunges} lunges, ${Date.now() - start} ms`);
  });

  await checks.run('the page shows a score of the bot\'s that the bot had', async () => {
    const own = await botLog.wait('the bot\'s own score', traced('score', { own: true }));
    botActor = parseTrace(own).actor;
    // The bot hunts: its score rises, and the page must see it rise through the same values.
    await waitUntil('a changed bot score on the page', () => shared(
        scores(log.lines, botActor, false), scores(botLog.lines, botActor, true)) !== undefined);
  });

  await checks.run('the bot shows a score of the page\'s that the page had', async () => {
    await waitUntil('a changed page score on the bot', () => shared(
        scores(botLog.lines, pageActor, false), scores(log.lines, pageActor, true)) !== undefined);
  });
} finally {
  if (checks.failures && log) {
    console.log('--- the page\'s console ---\n' + log.lines.filter(t => !t.startsWith('{')).join('\n'));
    for (const [who, lines] of [['page', log.lines], ['bot', botLog.lines]]) {
      const shown = lines.filter(t => kShownEvents.includes(parseTrace(t)?.event));
      console.log(`--- the ${who}'s trace: ${kShownEvents.join(', ')} ---\n` + shown.join('\n'));
    }
  }
  botLog.stop();
  await browser.close();
  bot.kill();
  server.child.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
checks.finish();
