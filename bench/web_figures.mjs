// The web page's figures:
//   node bench/web_figures.mjs SITE LOADS
// The sizes of the files that the page loads, plain and gzipped (as a host
// that compresses sends them), and the time from navigation to the first
// screen drawn, each load in a browser context of its own, so that nothing
// comes from an earlier load's cache.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/static_server.mjs';

const [site, loadsText] = process.argv.slice(2);
const loads = Number(loadsText);

const targets = { 'appgen.wasm': 'at most 120 KB' };
const files = ['appgen.wasm', 'appgen.js', 'appgen-plain.wasm', 'appgen-plain.js', 'page.js', 'index.html',
               'appgen.css', 'xterm.mjs', 'xterm.css', 'Px_IBM_VGA9.ttf'];
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const rows = [['figure', 'plain', 'gzipped', 'target']];
let total = 0, totalGzipped = 0;
for (const file of files) {
  const bytes = readFileSync(join(site, file));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  if (!file.startsWith('appgen-plain')) {
    total += bytes.length;
    totalGzipped += gzipped;
  }
  rows.push([file, kb(bytes.length), kb(gzipped), targets[file] ?? '']);
}
rows.push(['what the page with appgen loads', kb(total), kb(totalGzipped), '']);

const server = await serve(site);
const chromium = await launch();
const times = [];
try {
  for (let i = 0; i < loads; ++i) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.appgen?.firstScreenAt != null);
    times.push(await page.evaluate(() => window.appgen.firstScreenAt));
    await context.close();
  }
} finally {
  await chromium.close();
  await server.close();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
rows.push([`navigation to the first screen, median of ${loads} loads`, `${median.toFixed(0)} ms`,
           `(${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms)`, 'at most 250 ms']);

const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
for (const [i, row] of rows.entries()) {
  console.log(`| ${row.map((cell, column) => cell.padEnd(widths[column])).join(' | ')} |`);
  if (i === 0) console.log(`| ${widths.map((width) => '-'.repeat(width)).join(' | ')} |`);
}
