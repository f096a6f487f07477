// ============================================================================
// appgen in a web page: the program in a terminal, its file, a new run
// ============================================================================
// The program is the C++ one, compiled to WebAssembly: it draws on an
// xterm.js terminal of 80 x 25 as on a VT terminal, and takes that
// terminal's keys.  It sleeps while it waits for a key (ASYNCIFY), so the
// page runs on.  At the end the page offers the application file that the
// run wrote, or says why there is none.  Nothing leaves the browser.

import { Terminal } from './xterm.mjs';

const COLUMNS = 80;
const ROWS = 25;

// The PC's VGA text colours, in ANSI order: brown for yellow, light grey for
// white, and their bright forms.
const VGA = {
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

// The VGA's 9 x 16 font; a font size of 16 px draws it pixel for pixel.
const FONT = '"PC VGA", monospace';
const FONT_PIXELS = 16;
const SMALLEST_FONT = 8;

const PROGRAMS = ['appgen', 'appgen-plain'];

// ---------------------------------------------------------------------------
// The program's terminal: what passes between the program and xterm.js
// ---------------------------------------------------------------------------
// One for each run.  The program calls write, columns, rows, wait and take
// (console/web/page_terminal.cpp); the page hands it the keys and the new
// sizes, and lets it go when a new run starts.
class ProgramTerminal {
  constructor(term, onSettled) {
    this.term = term;
    this.onSettled = onSettled;
    this.keys = [];           // byte arrays typed, not yet taken
    this.resized = false;
    this.ended = false;       // let go: its input has ended, its output goes nowhere
    this.waiter = null;       // the program's wait: { resolve, timer, endless }
    this.unparsed = 0;        // writes that the terminal has not parsed yet
  }

  write(bytes) {
    if (this.ended) return;
    ++this.unparsed;
    this.term.write(bytes, () => {
      --this.unparsed;
      this.onSettled();
    });
  }

  columns() { return this.term.cols; }
  rows() { return this.term.rows; }

  // 1: keys are there; 0: the limit passed; 2: a new size; -1: let go.
  wait(limitMs) {
    const now = this.outcome();
    if (now !== null || limitMs === 0) return Promise.resolve(now ?? 0);
    return new Promise((resolve) => {
      const timer = limitMs > 0 ? setTimeout(() => this.wake(0), limitMs) : null;
      this.waiter = { resolve, timer, endless: limitMs < 0 };
      this.onSettled();
    });
  }

  take(into) {
    let count = 0;
    while (this.keys.length > 0 && count < into.length) {
      const bytes = this.keys[0];
      const part = bytes.subarray(0, into.length - count);
      into.set(part, count);
      count += part.length;
      if (part.length === bytes.length) this.keys.shift();
      else this.keys[0] = bytes.subarray(part.length);
    }
    return count;
  }

  type(bytes) {
    if (this.ended) return;
    this.keys.push(bytes);
    this.wake();
  }

  resize() {
    this.resized = true;
    this.wake();
  }

  letGo() {
    this.ended = true;
    this.wake();
  }

  // Whether the program waits for a key with all it wrote on the screen.
  waitsForAKey() { return this.waiter !== null && this.waiter.endless && this.unparsed === 0; }

  outcome() {
    if (this.ended) return -1;
    if (this.keys.length > 0) return 1;
    if (this.resized) {
      this.resized = false;
      return 2;
    }
    return null;
  }

  wake(timedOut) {
    if (this.waiter === null) return;
    const outcome = timedOut === 0 ? 0 : this.outcome();
    if (outcome === null) return;
    const { resolve, timer } = this.waiter;
    this.waiter = null;
    if (timer !== null) clearTimeout(timer);
    resolve(outcome);
  }
}

// ---------------------------------------------------------------------------
// The application file that a run left
// ---------------------------------------------------------------------------
// Each run has a file system of its own, in memory, that starts with no
// regular file in it: a file there at the end is the application, or what
// is left of one.
function filesIn(FS) {
  const found = [];
  const visit = (path) => {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = path === '/' ? `/${name}` : `${path}/${name}`;
      if (full === '/dev' || full === '/proc') continue;
      const status = FS.lstat(full);
      if (FS.isDir(status.mode)) visit(full);
      else if (FS.isFile(status.mode)) found.push(full);
    }
  };
  visit('/');
  return found.map((path) => ({ name: path.slice(path.lastIndexOf('/') + 1), bytes: FS.readFile(path) }));
}

const INTERRUPTED = 128 + 2;  // the status of a run that Ctrl-C ended

function outcomeOf(status, application, errors) {
  if (status === 0 && application !== undefined) return null;
  if (status === 0) return 'Nothing was saved: Escape at the title ends the run without an application.';
  if (status === INTERRUPTED) return 'Nothing was saved: Ctrl-C ended the run.';
  if (errors.length > 0) return `Nothing was saved: ${errors.join(' ')}`;
  return `Nothing was saved: the program ended with status ${status}.`;
}

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

const program = PROGRAMS.includes(new URLSearchParams(location.search).get('program'))
  ? new URLSearchParams(location.search).get('program') : PROGRAMS[0];
const createProgram = import(`./${program}.js`).then((module) => module.default);
// The program's code, fetched and compiled once, while the terminal opens;
// each run is an instance of its own.  A host that does not serve .wasm
// as application/wasm has it compiled from its bytes.
const programCode = WebAssembly.compileStreaming(fetch(`./${program}.wasm`)).catch(() =>
  fetch(`./${program}.wasm`).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));

const element = document.getElementById('terminal');
const outcome = document.getElementById('outcome');
const download = document.getElementById('download');
const again = document.getElementById('again');

for (const link of document.querySelectorAll('[data-program]'))
  if (link.dataset.program === program) link.setAttribute('aria-current', 'page');

const term = new Terminal({
  cols: COLUMNS,
  rows: ROWS,
  scrollback: 0,
  fontFamily: FONT,
  fontSize: FONT_PIXELS,
  lineHeight: 1,
  letterSpacing: 0,
  cursorStyle: 'underline',
  cursorBlink: true,
  drawBoldTextInBrightColors: false,
  minimumContrastRatio: 1,
  theme: { ...VGA, foreground: VGA.white, background: VGA.black, cursor: VGA.white },
});
window.term = term;

let current = null;   // the run's terminal
let firstScreenDrawn = false;
let settledWaiters = [];
let runEnded = false;

function settled() {
  return current !== null && current.unparsed === 0 && (runEnded || current.waitsForAKey());
}

function checkSettled() {
  if (!settled()) return;
  const waiting = settledWaiters;
  settledWaiters = [];
  for (const resolve of waiting) resolve();
}

// For tests and figures: resolves once the program waits for a key with its
// screen drawn, or has ended and the page says what came of the run.
window.appgen = {
  program,
  firstScreenAt: null,  // performance.now() when the first screen was drawn
  status: null,  // the run's exit status, once it has ended
  filesLeft: null,  // how many files it left
  settled: () => new Promise((resolve) => {
    settledWaiters.push(resolve);
    checkSettled();
  }),
};

function showOutcome(status, application, errors) {
  const message = outcomeOf(status, application, errors);
  if (message === null) {
    const blob = new Blob([application.bytes], { type: 'application/octet-stream' });
    download.href = URL.createObjectURL(blob);
    download.download = application.name;
    download.textContent = `Download ${application.name} (${application.bytes.length} bytes)`;
    download.hidden = false;
    outcome.textContent = 'The application is saved:';
  } else {
    outcome.textContent = message;
  }
}

function clearOutcome() {
  outcome.textContent = '';
  if (download.href) URL.revokeObjectURL(download.href);
  download.removeAttribute('href');
  download.removeAttribute('download');
  download.hidden = true;
}

async function run() {
  if (current !== null) current.letGo();
  clearOutcome();
  runEnded = false;
  window.appgen.status = window.appgen.filesLeft = null;
  term.reset();
  term.focus();

  const terminal = new ProgramTerminal(term, () => {
    if (terminal !== current) return;
    if (!firstScreenDrawn && terminal.waitsForAKey()) {
      firstScreenDrawn = true;
      // The terminal draws what it parsed in the next frame, before this.
      requestAnimationFrame(() => { window.appgen.firstScreenAt = performance.now(); });
    }
    checkSettled();
  });
  current = terminal;
  const errors = [];
  const instance = await (await createProgram)({
    pageTerminal: terminal,
    noInitialRun: true,
    instantiateWasm: (imports, receiveInstance) => {
      programCode.then((code) => WebAssembly.instantiate(code, imports))
        .then((made) => receiveInstance(made), (error) => showFailure(error));
      return {};
    },
    print: () => {},
    // What the program says on its standard error shows on its terminal,
    // as a terminal's would, and below it.
    printErr: (line) => {
      errors.push(line);
      terminal.write(new TextEncoder().encode(`${line}\r\n`));
    },
  });
  let status;
  try {
    status = await instance.ccall('main', 'number', [], [], { async: true });
  } catch (error) {
    if (error?.name !== 'ExitStatus') throw error;
    status = error.status;
  }
  if (terminal !== current) return;
  const files = filesIn(instance.FS);
  window.appgen.status = status;
  window.appgen.filesLeft = files.length;
  showOutcome(status, files.length === 1 ? files[0] : undefined, errors);
  term.write('\x1b[?25l');  // no cursor: nothing reads the keys now
  runEnded = true;
  checkSettled();
}

term.onData((data) => current?.type(new TextEncoder().encode(data)));
term.onResize(() => current?.resize());

// The largest font, in steps of half the VGA's pixels, at which 80 x 25
// fits the window beside the page's controls; below the smallest the
// terminal takes the columns and rows that fit, and the program says how
// large it needs to be.
let cell = null;  // a cell's size at the first font size, in CSS pixels
function fitToWindow() {
  if (cell === null) {
    const box = element.querySelector('.xterm-screen').getBoundingClientRect();
    cell = { width: box.width / term.cols, height: box.height / term.rows, fontSize: term.options.fontSize };
  }
  const margin = parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft);
  const controls = document.getElementById('controls').getBoundingClientRect().height;
  const width = document.documentElement.clientWidth - 2 * margin;
  const height = window.innerHeight - 3 * margin - controls;
  const cellAt = (fontSize) => ({ width: cell.width * fontSize / cell.fontSize, height: cell.height * fontSize / cell.fontSize });
  let fontSize = SMALLEST_FONT;
  while (COLUMNS * cellAt(fontSize + SMALLEST_FONT).width <= width && ROWS * cellAt(fontSize + SMALLEST_FONT).height <= height)
    fontSize += SMALLEST_FONT;
  if (term.options.fontSize !== fontSize) term.options.fontSize = fontSize;
  const columns = Math.max(1, Math.min(COLUMNS, Math.floor(width / cellAt(fontSize).width)));
  const rows = Math.max(1, Math.min(ROWS, Math.floor(height / cellAt(fontSize).height)));
  if (columns !== term.cols || rows !== term.rows) term.resize(columns, rows);
}

function showFailure(error) {
  outcome.textContent = `The program could not run here: ${error.message}`;
}

function start() {
  run().catch(showFailure);
}

again.addEventListener('click', start);

// The terminal measures its cells as it opens: with the PC's font, or
// with a monospace one where that cannot be had.
await document.fonts.load(`${FONT_PIXELS}px "PC VGA"`).catch(() => {});
term.open(element);
fitToWindow();
window.addEventListener('resize', fitToWindow);
start();
