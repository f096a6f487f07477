// The web page's figures:
//   node bench/web_figures.mjs SITE LOADS
// The sizes of the files that the page loads, plain and gzipped (the .gz
// beside each, as a host that sends them compressed sends them), and the
// time from navigation to the first screen drawn, each load in a browser
// context of its own, so that nothing comes from an earlier load's cache:
// on this machine's loopback, and over a link of 1.6 Mbit/s and 150 ms,
// as Chromium's network emulation makes one.  Beside the page's times are
// those of a page that has only xterm.js, its stylesheet and the font, and
// writes the bytes of the program's first screen: what a terminal's first
// screen costs without the program.
import { mkdtempSync, readFileSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/static_server.mjs';

const [site, loadsText] = process.argv.slice(2);
const loads = Number(loadsText);
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const gzipped = (file) => readFileSync(`${file}.gz`).length;

const rows = [['figure', 'plain', 'gzipped', 'target']];
const loaded = ['index.html', 'page.js', 'appgen.css', 'xterm.js', 'xterm.css', 'Px_IBM_VGA9.ttf', 'appgen.js', 'appgen.wasm'];
let total = 0;
let totalGzipped = 0;
for (const file of loaded) {
  const plain = readFileSync(join(site, file)).length;
  const compressed = gzipped(join(site, file));
  total += plain;
  totalGzipped += compressed;
  rows.push([file, kb(plain), kb(compressed), file === 'appgen.wasm' ? 'at most 120 KB' : '']);
}
rows.push(['what the page with appgen loads', kb(total), kb(totalGzipped), '']);
for (const file of ['appgen-plain.js', 'appgen-plain.wasm', 'appgen.html', 'appgen-plain.html'])
  rows.push([file, kb(readFileSync(join(site, file)).length), kb(gzipped(join(site, file))), '']);

// ---------------------------------------------------------------------------
// The bytes of the first screen, and the page that only writes them
// ---------------------------------------------------------------------------

const chromium = await launch();
const server = await serve(site);

// The bytes that the program writes up to its first wait, which the page
// holds to draw them before the program has loaded.
function firstScreenBytes() {
  const page = readFileSync(join(site, 'index.html'), 'utf8');
  const json = page.match(/<script id="first-screen" type="application\/json">(.*?)<\/script>/)[1];
  return Buffer.from(JSON.parse(json), 'utf8');
}

const reference = mkdtempSync(join(tmpdir(), 'appgen-xterm-only-'));
function writeReferencePage(bytes) {
  for (const file of ['xterm.js', 'xterm.css', 'Px_IBM_VGA9.ttf']) copyFileSync(join(site, file), join(reference, file));
  writeFileSync(join(reference, 'index.html'), `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<link rel="icon" href="data:,">
<link rel="stylesheet" href="xterm.css">
<style>
@font-face { font-family: "PC VGA"; src: url("Px_IBM_VGA9.ttf") format("truetype"); font-display: block; }
html, body { margin: 0; background: #000; }
</style>
<link rel="preload" href="Px_IBM_VGA9.ttf" as="font" type="font/ttf" crossorigin>
<script type="module">
import { Terminal } from './xterm.js';
const bytes = Uint8Array.from(atob('${bytes.toString('base64')}'), (c) => c.charCodeAt(0));
await document.fonts.load('16px "PC VGA"').catch(() => {});
const term = new Terminal({ cols: 80, rows: 25, scrollback: 0, fontFamily: '"PC VGA", monospace', fontSize: 16, lineHeight: 1 });
term.open(document.getElementById('terminal'));
term.write(bytes, () => requestAnimationFrame(() => { window.firstScreenAt = performance.now(); }));
</script>
</head>
<body><div id="terminal"></div></body>
</html>
`);
  for (const file of ['index.html', 'xterm.js', 'xterm.css', 'Px_IBM_VGA9.ttf'])
    writeFileSync(join(reference, `${file}.gz`), gzipSync(readFileSync(join(reference, file)), { level: 9 }));
}

// ---------------------------------------------------------------------------
// The loads, the two pages in turn
// ---------------------------------------------------------------------------

async function timeToFirstScreen(url, drawn, link) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  if (link !== undefined) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', link);
  }
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(drawn, { timeout: 60_000 });
  const time = await page.evaluate(drawn);
  await context.close();
  return time;
}

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const range = (times) => `(${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)} ms)`;

writeReferencePage(firstScreenBytes());
const referenceServer = await serve(reference);
try {
  for (const [name, link] of [['on loopback', undefined], ['over 1.6 Mbit/s and 150 ms', SLOW_LINK]]) {
    const page = [];
    const program = [];
    const xtermOnly = [];
    for (let i = 0; i < loads; ++i) {
      const [screen, waits] = await timeToFirstScreen(server.url,
        () => window.appgen?.programWaitsAt && [window.appgen.firstScreenAt, window.appgen.programWaitsAt], link);
      page.push(screen);
      program.push(waits);
      xtermOnly.push(await timeToFirstScreen(referenceServer.url, () => window.firstScreenAt, link));
    }
    rows.push([`navigation to the first screen ${name}, median of ${loads} loads`, `${median(page).toFixed(0)} ms`,
               range(page), link === undefined ? 'at most 250 ms' : '']);
    rows.push([`the same for xterm.js writing the first screen's bytes`, `${median(xtermOnly).toFixed(0)} ms`,
               range(xtermOnly), '']);
    rows.push(['the page to xterm.js alone', (median(page) / median(xtermOnly)).toFixed(2), '',
               link === undefined ? '' : 'at most 1.1']);
    rows.push([`navigation to the program's first wait for a key ${name}`, `${median(program).toFixed(0)} ms`,
               range(program), '']);
  }
} finally {
  await chromium.close();
  await server.close();
  await referenceServer.close();
  rmSync(reference, { recursive: true, force: true });
}

const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
for (const [i, row] of rows.entries()) {
  console.log(`| ${row.map((cell, column) => cell.padEnd(widths[column])).join(' | ')} |`);
  if (i === 0) console.log(`| ${widths.map((width) => '-'.repeat(width)).join(' | ')} |`);
}
