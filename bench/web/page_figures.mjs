// The browser game's figures: the page's download size as served (gzip), the time from opening
// the address to the first drawn menu frame on loopback, and the frame rate of a map in headless
// Chromium with SwiftShader at 1280x720 with vsync and the frame cap off.
//   taskset -c 0,1 node bench/web/page_figures.mjs [BUILD_WEB_DIR] [RUNS] [FRAMES] [QUALITY] [SCENE]
// Each run is a fresh browser with an empty profile; the medians are printed. FRAMES 0 measures
// the download and the start only. The start is measured twice a run, in turn: in a browser
// opened just before (its GPU side still starting, seconds on a software renderer), and in a
// fresh profile of a browser whose GPU side is up, as when the address is opened in a browser
// already running. Beside each, a trivial page's first frame (a WebGL2 context, one triangle
// drawn) opened the same way: the part of the start that is the browser's own. Third, a
// returning player's start: the running browser's profile has seen the page once and stored
// its preferences, so the store opens before the first frame (the trivial page as in the second).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const webBuild = path.resolve(process.argv[2] || 'build-web');
const runs = Number(process.argv[3] || 5);
const frames = Number(process.argv[4] || 300);
const quality = Number(process.argv[5] || 3);
const scene = process.argv[6] || 'Hra';
const root = path.join(webBuild, 'web');
const { chromium } = await import(path.join(webBuild, 'deps/node_modules/playwright-core/index.mjs'));
const kLimitMs = 180000;

// Served as fintide-server serves them: the .gz beside a file when the browser takes gzip.
const files = ['index.html', 'fintide.js', 'fintide.wasm', 'fintide.data'];
let plain = 0, served = 0;
for (const f of files) {
  const body = fs.readFileSync(path.join(root, f));
  plain += body.length;
  const gz = path.join(root, f + '.gz');
  served += fs.existsSync(gz) ? fs.statSync(gz).size : zlib.gzipSync(body, { level: 9 }).length;
}
console.log(`download: ${(served / 1e6).toFixed(2)} MB gzip-compressed (${(plain / 1e6).toFixed(2)} MB plain)`);

// The least a page can do to show a WebGL frame, and say when it did.
const trivialPage = `<!doctype html><canvas id="c" width="1280" height="720"></canvas><script>
const gl = document.getElementById('c').getContext('webgl2');
const shader = (type, text) => {
  const s = gl.createShader(type);
  gl.shaderSource(s, '#version 300 es\\nprecision mediump float;\\n' + text);
  gl.compileShader(s);
  return s;
};
const program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
  'void main() { gl_Position = vec4(vec2(gl_VertexID % 2, gl_VertexID / 2) - 0.5, 0.0, 1.0); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
  'out vec4 colour; void main() { colour = vec4(0.2, 0.6, 0.8, 1.0); }'));
gl.linkProgram(program);
requestAnimationFrame(() => {
  gl.clearColor(0.0, 0.1, 0.15, 1.0);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.useProgram(program);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  console.log('trivial page: first frame drawn ' + Math.round(performance.now()) + ' ms after the page opened');
});
</script>`;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname.replace(/^\/+/, '') || 'index.html';
  const file = path.join(root, name);
  if (name === 'trivial.html') {
    res.writeHead(200, { 'Content-Type': 'text/html' }).end(trivialPage);
    return;
  }
  if (!files.includes(name)) {
    res.writeHead(404).end();
    return;
  }
  const gzip = /gzip/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz');
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       ...(gzip ? { 'Content-Encoding': 'gzip' } : {}) });
  fs.createReadStream(gzip ? file + '.gz' : file).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;
const base = `${origin}/index.html`;

// Where a start's time went: each download's end and each mark the page and the game set
// (performance.now(), ms since the address was opened).
function startTimeline() {
  const at = {};
  for (const r of performance.getEntriesByType('resource')) {
    at['got ' + r.name.replace(/^.*\//, '')] = r.responseEnd;
  }
  for (const m of performance.getEntriesByType('mark')) {
    at[m.name.replace(/^fintide:/, '')] = m.startTime;
  }
  return at;
}

async function run(address, pattern, timeline, warm = false, returning = false) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--disable-gpu-vsync', '--disable-frame-rate-limit'],
  });
  try {
    if (warm) {
      const other = await browser.newPage();
      await other.evaluate(() => document.createElement('canvas').getContext('webgl2') !== null);
      await other.close();
    }
    const profile = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    if (returning) {
      const visit = await profile.newPage();
      const stored = new Promise((resolve, reject) => {
        setTimeout(() => reject(new Error('the first visit stored nothing within the limit')),
                   kLimitMs).unref();
        visit.on('console', m => { if (m.text() === 'fintide: preferences stored') resolve(); });
      });
      await visit.goto(address);
      await stored;
      await visit.close();
    }
    const page = await profile.newPage();
    const line = new Promise((resolve, reject) => {
      // unref: a figure found in time leaves nothing to keep the bench running.
      setTimeout(() => reject(new Error('no figure within the limit')), kLimitMs).unref();
      page.on('console', m => { const t = m.text(); const f = pattern.exec(t); if (f) resolve(f); });
    });
    await page.goto(address);
    const found = await line;
    if (timeline) {
      timeline.push(await page.evaluate(startTimeline));
    }
    return found;
  } finally {
    await browser.close();
  }
}
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Each step's median, in the order of their medians (a page without a mark leaves it out).
function printSteps(timelines) {
  const steps = [...new Set(timelines.flatMap(t => Object.keys(t)))].map(name => {
    const ats = timelines.filter(t => name in t).map(t => t[name]);
    return { name, at: median(ats), low: Math.min(...ats), high: Math.max(...ats) };
  }).sort((a, b) => a.at - b.at);
  for (const { name, at, low, high } of steps) {
    console.log(`  ${name.padEnd(16)} ${at.toFixed(0).padStart(6)} ms  (${low.toFixed(0)}-${high.toFixed(0)})`);
  }
}

const starts = [[false, false], [true, false], [true, true]].map(
    ([warm, returning]) => ({ warm, returning, first: [], timelines: [], trivial: [] }));
for (let i = 0; i < runs; ++i) {
  for (const s of starts) {
    s.first.push(Number((await run(base, /^fintide: first frame drawn (\d+) ms/, s.timelines,
                                   s.warm, s.returning))[1]));
    s.trivial.push(Number((await run(`${origin}/trivial.html`, /^trivial page: first frame drawn (\d+) ms/,
                                     null, s.warm))[1]));
  }
}
for (const { warm, returning, first, timelines, trivial } of starts) {
  const browser = returning ? 'a browser already running, the page visited before'
                : warm ? 'a browser already running' : 'a browser opened just before';
  console.log(`first menu frame, ${browser}: median ${median(first)} ms after opening ` +
              `(runs: ${first.join(', ')})`);
  console.log(`  a trivial page's first frame there (WebGL2, one triangle): median ` +
              `${median(trivial)} ms (runs: ${trivial.join(', ')})`);
  printSteps(timelines);
}

const fps = [];
for (let i = 0; frames > 0 && i < Math.min(runs, 3); ++i) {
  const m = await run(`${base}?scene=${encodeURIComponent(scene)}&quality=${quality}&frames=${frames}&seed=1`,
                      /= ([\d.]+) FPS/);
  fps.push(Number(m[1]));
}
if (fps.length) {
  console.log(`"${scene}" quality ${quality} 1280x720: median ${median(fps)} FPS (runs: ${fps.join(', ')})`);
}
server.close();
