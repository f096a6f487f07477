// ============================================================================
// The site's page with the programs' first screen in it
// ============================================================================
//   node first_screen.mjs SITE INDEX_HTML OUTPUT
// Runs each program of the site here, on a terminal of 80 x 25 that takes
// its output, until it first waits for a key, and puts the bytes it wrote
// into the page: the page draws them as soon as its terminal opens, while
// the program is still on its way, and the program draws the same screen
// over them when it starts.  The two programs open on the one title screen.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, source, output] = process.argv.slice(2);

async function firstScreenOf(program) {
  // A data: URL is a module wherever the site is, whatever package.json
  // the folders above it have.
  const script = readFileSync(join(site, `${program}.js`)).toString('base64');
  const { default: createProgram } = await import(`data:text/javascript;base64,${script}`);
  const code = await WebAssembly.compile(readFileSync(join(site, `${program}.wasm`)));
  const written = [];
  return new Promise((resolve, reject) => {
    const pageTerminal = {
      write: (bytes) => written.push(...bytes),
      say: () => {},
      columns: () => 80,
      rows: () => 25,
      // The first wait for a key ends it; waits for the silence after a
      // key's bytes pass at once.
      wait: (limitMs) => {
        if (limitMs >= 0) return Promise.resolve(0);
        resolve(Buffer.from(written).toString('utf8'));
        return new Promise(() => {});
      },
      take: () => 0,
    };
    createProgram({
      pageTerminal,
      noInitialRun: true,
      locateFile: (path) => path,
      print: () => {},
      printErr: (line) => reject(new Error(`${program}: ${line}`)),
      instantiateWasm: (imports, receiveInstance) => {
        WebAssembly.instantiate(code, imports).then(receiveInstance, reject);
        return {};
      },
    }).then((instance) => instance.ccall('main', 'number', [], [], { async: true }), reject);
  });
}

const screens = await Promise.all(['appgen', 'appgen-plain'].map(firstScreenOf));
if (screens[0] !== screens[1]) throw new Error('appgen and appgen-plain open on different screens');

const page = readFileSync(source, 'utf8');
const marker = '<script id="first-screen" type="application/json"></script>';
if (page.split(marker).length !== 2) throw new Error(`${source}: no ${marker}`);
// JSON, with no '<' that could end the element.
const json = JSON.stringify(screens[0]).replace(/</g, '\\u003c');
writeFileSync(output, page.replace(marker, `<script id="first-screen" type="application/json">${json}</script>`));
process.exit(0);
