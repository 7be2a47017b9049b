// A browser player and a desktop bot in one beach of one fintide-server on loopback: the bot
// (fintide --headless --bot --bot-host) opens a beach, the page taps ONLINE, OPEN SEA and JOIN
// RANDOM into it and JOIN in the room, no advert card covers the beach, the page's shark hunts
// by what its trace's sight lines show until it scores, and each one's trace shows the other's
// changed score as the other's own scoreboard has it.
//
//   node tests/platform/web/beach_test.mjs BUILD_WEB_DIR FINTIDE_SERVER FINTIDE
// Exits 77 (skipped) when the web build, Chromium or the driver is missing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Checks, controlRect, expect, followFile, kWaitMs, launchChromium, Lines, loadDriver,
         onExit, parseTrace, sleep, startServer, tap, traced, waitUntil } from './page_harness.mjs';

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

// How the page hunts, as the bot does: turn toward the nearest food seen, lunge when it is
// close ahead. A lunge lasts a second; a press during one is lost.
const kSteerMs = 100;
const kOnCourse = 10;        // degrees either side that need no turn
const kTurnOnTheSpot = 45;   // degrees aside from which the shark turns without swimming on
const kLungeRange = 8;       // units
const kLungeCone = 25;       // degrees either side
const kLungeMs = 1100;

// The page's last "sight" line: its shark and the food it can eat.
function lastSight(lines) {
  for (let i = lines.length - 1; i >= 0; --i) {
    const line = parseTrace(lines[i]);
    if (line && line.event === 'sight') return line;
  }
  return null;
}
// The nearest food of a sight line, measured across the floor: its distance and its angle
// from the shark's heading in degrees, positive to the right; undefined when none is seen.
function nearestFood(sight) {
  if (!sight) return undefined;
  const [px, , pz] = sight.position, [fx, , fz] = sight.forward;
  let nearest;
  for (const [x, , z] of sight.food) {
    const dx = x - px, dz = z - pz, distance = Math.hypot(dx, dz);
    if (!nearest || distance < nearest.distance) {
      nearest = { distance, angle: Math.atan2(fz * dx - fx * dz, fx * dx + fz * dz) * 180 / Math.PI };
    }
  }
  return nearest;
}
// Keys held down across steps, each pressed or let go only when that changes.
class HeldKeys {
  constructor(page) {
    this.page = page;
    this.down = new Set();
  }
  async hold(key, held) {
    if (held && !this.down.has(key)) {
      await this.page.keyboard.down(key);
      this.down.add(key);
    } else if (!held && this.down.has(key)) {
      await this.page.keyboard.up(key);
      this.down.delete(key);
    }
  }
  async releaseAll() {
    for (const key of [...this.down]) await this.hold(key, false);
  }
}
// What a failure prints of each trace.
const kShownEvents = ['scene', 'network', 'gui_press', 'advert', 'score'];

let page, log, botLog;
const shownOf = lines => lines.shown(t => kShownEvents.includes(parseTrace(t)?.event));
const checks = new Checks({ chained: true, report: () => {
  if (log) console.log('--- the page\'s console ---\n' + log.shown(t => !t.startsWith('{')));
  for (const [who, lines] of [['page', log], ['bot', botLog]]) {
    if (lines) console.log(`--- the ${who}'s trace: ${kShownEvents.join(', ')} ---\n` + shownOf(lines));
  }
} });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fintide-beach-'));
const server = await startServer(serverProgram, path.join(webBuild, 'web'));
const botTrace = path.join(work, 'bot.jsonl');
// Bounded by its own run time besides the kill at the end.
const bot = onExit(spawn(gameProgram, ['--headless', '--bot', '--bot-host', '--seconds', '150', '--seed',
                                '7', '--server', `127.0.0.1:${server.port}`, '--trace', botTrace,
                                '--data-dir', path.join(work, 'bot')],
                  { stdio: ['ignore', 'ignore', 'inherit'] }));
botLog = followFile(botTrace);
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));  // after the bot's kill
const browser = await launchChromium(chromium);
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

  await checks.run('the page\'s shark hunts by sight until it scores', async () => {
    const scored = () => [...scores(log.lines, pageActor, true)].some(kills => kills > 0);
    const keys = new HeldKeys(page);
    const start = Date.now();
    let lunges = 0, lastLunge = 0;
    try {
      for (const end = start + kWaitMs; !scored() && Date.now() < end; await sleep(kSteerMs)) {
        const food = nearestFood(lastSight(log.lines));
        // Turn toward it, on the spot when it is well aside (swimming on would circle it);
        // straight on while none is in sight: the sea's edge turns the shark back.
        const aside = food ? Math.abs(food.angle) : 0;
        await keys.hold('ArrowUp', aside < kTurnOnTheSpot);
        await keys.hold('ArrowRight', food && food.angle > kOnCourse);
        await keys.hold('ArrowLeft', food && food.angle < -kOnCourse);
        if (food && food.distance < kLungeRange && aside < kLungeCone &&
            Date.now() - lastLunge > kLungeMs) {
          await tap(page, 'attack');  // by touch: the own shark's ATTACK, not another's hidden one
          lastLunge = Date.now();
          ++lunges;
        }
      }
    } finally {
      await keys.releaseAll();
    }
    expect(scored(), `the page's shark scored nothing in ${lunges} lunges within ${kWaitMs} ms`);
    console.log(`the page's shark scored after ${lunges} lunges, ${Date.now() - start} ms`);
  });

  await checks.run('the page shows a score of the bot\'s that the bot had', async () => {
    const own = await botLog.wait('the bot\'s own score', traced('score', { own: true }));
    botActor = parseTrace(own).actor;
    // The bot hunts: its score rises, and the page must see it rise through the same values.
    await waitUntil('changed bot score on the page', () => shared(
        scores(log.lines, botActor, false), scores(botLog.lines, botActor, true)) !== undefined);
  });

  await checks.run('the bot shows a score of the page\'s that the page had', async () => {
    await waitUntil('changed page score on the bot', () => shared(
        scores(botLog.lines, pageActor, false), scores(log.lines, pageActor, true)) !== undefined);
  });
} finally {
  botLog.stop();
  await browser.close();
}
checks.finish();
