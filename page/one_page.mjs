// ============================================================================
// The page in one file: the site's page with everything it loads inside it
// ============================================================================
//   node one_page.mjs SITE PROGRAM OUTPUT
// A browser opens it from the disk (file://), where it fetches nothing: the
// stylesheets are in it, the font a data: URL, and page.js an inline module
// whose import map makes xterm.js, the program and its code data: URLs.
// The licences of the font and of xterm.js come along as text.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, program, output] = process.argv.slice(2);
const read = (name) => readFileSync(join(site, name));
const text = (name) => read(name).toString('utf8');
const dataUrl = (type, bytes) => `data:${type};base64,${bytes.toString('base64')}`;
const escapeHtml = (words) => words.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

let page = text('index.html');

// Each change must find its place in the page exactly once.
function change(pattern, by) {
  const found = page.match(new RegExp(pattern.source, 'g'));
  if (found?.length !== 1) throw new Error(`${pattern}: found ${found?.length ?? 0} times in index.html`);
  page = page.replace(pattern, by);
}

const inlineScript = (source) => {
  if (/<\/script|<!--/i.test(source)) throw new Error('a script that would end its element');
  return source;
};

const style = (css) => `<style>\n${css.replace(/<\/style/gi, '<\\/style')}</style>`;
const font = dataUrl('font/ttf', read('Px_IBM_VGA9.ttf'));
const imports = {
  './xterm.js': dataUrl('text/javascript', read('xterm.js')),
  [`./${program}.js`]: dataUrl('text/javascript', read(`${program}.js`)),
  [`./${program}.wasm`]: dataUrl('application/wasm', read(`${program}.wasm`)),
};

change(/<html lang="en">/, `<html lang="en" data-program="${program}">`);
change(/<link rel="stylesheet" href="xterm.css">/, () => style(text('xterm.css')));
change(/<link rel="stylesheet" href="appgen.css">/, () => style(text('appgen.css').replace('url("Px_IBM_VGA9.ttf")', `url("${font}")`)));
change(/<link rel="preload" [^>]*>\n/, '');
change(/<link rel="modulepreload" [^>]*>\n/, '');
change(/<script type="module" src="page.js" ([^>]*)><\/script>/, (_, attributes) =>
  `<script type="importmap">${JSON.stringify({ imports })}</script>\n` +
  `<script type="module" ${attributes}>\n${inlineScript(text('page.js'))}</script>`);
change(/href="fonts-pc-copyright.txt" target="_blank" rel="noopener"/, 'href="#fonts-pc-copyright"');
change(/<\/footer>/, () => `</footer>
<details id="fonts-pc-copyright"><summary>The font's licence</summary><pre>${escapeHtml(text('fonts-pc-copyright.txt'))}</pre></details>
<details id="xterm-licence"><summary>xterm.js's licence</summary><pre>${escapeHtml(text('xterm-LICENSE.txt'))}</pre></details>`);

writeFileSync(output, page);
