// ============================================================================
// appgen in a web page: the program in a terminal, its file, a new run
// ============================================================================
// The program is the C++ one, compiled to WebAssembly: it draws on an
// xterm.js terminal of 80 x 25 as on a VT terminal, and takes that
// terminal's keys.  It sleeps while it waits for a key (ASYNCIFY), so the
// page runs on.  At the end the page offers the application file that the
// run wrote, or says why there is none.  Nothing leaves the browser.
//
// Beside the terminal: the screen's rows as text and the program's words in
// a live region, for a screen reader; keys that a phone's keyboard lacks;
// a guard on answers not yet downloaded.  The same script runs in the page
// of one file, whose parts its import map names as data: URLs.

import { Terminal } from './xterm.js';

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

// The VGA's 9 x 16 font.  Its size starts at the page's own text size and
// grows with the browser's zoom, in CSS pixels, until the terminal fills the
// window; below half the VGA's pixels on the display the terminal takes the
// columns and rows that fit, and the program says how large it needs to be.
const FONT = '"PC VGA", monospace';
const SMALLEST_GLYPH = 8;  // device pixels

const PROGRAMS = ['appgen', 'appgen-plain'];

// ---------------------------------------------------------------------------
// The program's terminal: what passes between the program and xterm.js
// ---------------------------------------------------------------------------
// One for each run.  The program calls write, say, columns, rows, wait and
// take (console/web/page_terminal.cpp); the page hands it the keys and the
// new sizes, and lets it go when a new run starts.
class ProgramTerminal {
  constructor(term, { onSettled, onSaid }) {
    this.term = term;
    this.onSettled = onSettled;
    this.onSaid = onSaid;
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

  say(bytes) {
    if (!this.ended) this.onSaid(new TextDecoder().decode(bytes));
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

// The name a browser saves the file under as it is given, which the link
// says: no character that a system a browser saves on keeps out of names,
// nor '%' (Firefox takes it for an escape), no dot or blank at either end
// (a dot in front would hide the file, Windows drops them at the end), no
// '~' in front (Chromium takes it for a home), none of Windows' names of
// devices, and a .download after the endings that a browser will not save
// as they are (a shortcut, a desktop entry).
function savedName(name) {
  const kept = name.replace(/[\u0000-\u001f\u007f-\u009f"%*/:<>?\\|]/g, '_').replace(/^[\s.]+|[\s.]+$/g, '')
    .replace(/^~/, '_');
  if (kept === '') return 'application.txt';
  if (/^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\.|$)/i.test(kept)) return `_${kept}`;
  return /\.(desktop|lnk|local|scf|url)$/i.test(kept) ? `${kept}.download` : kept;
}

// A paste is text, not keys: each line end is an Enter and a tab a blank, as
// typed; no other control character reaches the program, so that a paste
// neither ends the run (Ctrl-C, Ctrl-D, Ctrl-Z) nor erases.
function pastedKeys(text) {
  return text.replace(/\r\n?|\n/g, '\r').replace(/[\u0000-\u0008\u000a-\u000c\u000e-\u001f\u007f-\u009f]/g, '');
}

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

const asked = document.documentElement.dataset.program ?? new URLSearchParams(location.search).get('program');
const program = PROGRAMS.includes(asked) ? asked : PROGRAMS[0];
// In the page of one file, the import map makes these data: URLs; a
// browser that cannot say so has the served page's.
const resolved = (path) => import.meta.resolve?.(path) ?? new URL(path, import.meta.url).href;
const programUrl = resolved(`./${program}.js`);
const codeUrl = resolved(`./${program}.wasm`);
const onePage = codeUrl.startsWith('data:');

// The program loads once the terminal's code is in, which the page's
// first screen needs: over a slow link the two would share it, and the
// screen would wait for both.  Its code is fetched and compiled once, while
// the terminal opens; each run is an instance of its own.  A host that does
// not serve .wasm as application/wasm has it compiled from its bytes.
const createProgram = import(programUrl).then((module) => module.default);
const programCode = WebAssembly.compileStreaming(fetch(codeUrl)).catch(() =>
  fetch(codeUrl).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));

const screenBox = document.getElementById('screen');
const element = document.getElementById('terminal');
const rowsElement = document.getElementById('rows');
const heard = document.getElementById('heard');
const loading = document.getElementById('loading');
const keys = document.getElementById('keys');
const outcome = document.getElementById('outcome');
const download = document.getElementById('download');
const again = document.getElementById('again');
const throwAway = document.getElementById('throw-away');
const keep = document.getElementById('keep');

for (const link of document.querySelectorAll('[data-program]'))
  if (link.dataset.program === program) link.setAttribute('aria-current', 'page');
if (onePage) {
  document.querySelector('.programs').hidden = true;
} else {
  keep.href = `${program}.html`;
  keep.download = `${program}.html`;
  keep.textContent = `Keep this page: ${program}.html, one file that runs without a connection.`;
  keep.hidden = false;
}

const term = new Terminal({
  cols: COLUMNS,
  rows: ROWS,
  scrollback: 0,
  fontFamily: FONT,
  fontSize: 16,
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
  programWaitsAt: null,  // performance.now() when the program first waited for a key, its screen drawn
  status: null,  // the run's exit status, once it has ended
  filesLeft: null,  // how many files it left
  typed: null,  // called with each string of keys handed to the program
  settled: () => new Promise((resolve) => {
    settledWaiters.push(resolve);
    checkSettled();
  }),
};

// ---------------------------------------------------------------------------
// What a screen reader has
// ---------------------------------------------------------------------------
// The rows as text, where the terminal draws them; a row of blocks and
// shades alone is a picture, which the program's words name.  What the
// program says at a wait goes to the live region, a sentence a line.
const PICTURE = /^[\s\u2580-\u259f]*$/u;

function showRows() {
  const buffer = term.buffer.active;
  for (let y = 0; y < term.rows; ++y) {
    const row = rowsElement.children[y];
    if (row === undefined) continue;
    const text = buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? '';
    if (row.textContent !== text) row.textContent = text;
    row.setAttribute('aria-hidden', String(PICTURE.test(text)));
  }
}

function layOutRows() {
  const cells = element.querySelector('.xterm-screen')?.getBoundingClientRect();
  if (cells === undefined) return;
  while (rowsElement.children.length < term.rows) rowsElement.append(document.createElement('div'));
  while (rowsElement.children.length > term.rows) rowsElement.lastChild.remove();
  rowsElement.style.fontSize = `${term.options.fontSize}px`;
  for (const row of rowsElement.children) row.style.height = `${cells.height / term.rows}px`;
  showRows();
}

function say(words) {
  heard.replaceChildren(...words.split('\n').map((sentence) => {
    const line = document.createElement('p');
    line.textContent = sentence;
    return line;
  }));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
// The program takes Tab as white space; Shift-Tab, which it has no use for,
// leaves the terminal for the buttons.
function firstControl() {
  return download.hidden ? again : download;
}

term.attachCustomKeyEventHandler((event) => {
  if (event.key !== 'Tab' || !event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return true;
  if (event.type === 'keydown') {
    event.preventDefault();
    firstControl().focus();
  }
  return false;
});

// The Ctrl key of the row of keys makes the next letter typed a control key.
const control = keys.querySelector('[data-key="control"]');
function latchedControl(data) {
  if (control.getAttribute('aria-pressed') !== 'true') return data;
  control.setAttribute('aria-pressed', 'false');
  if (!/^[@-_a-z]$/i.test(data)) return data;
  return String.fromCharCode(data.toUpperCase().charCodeAt(0) & 0x1f);
}

// The keys of the row, as xterm.js sends them; the cursor keys as the
// program's cursor mode has them.
function bytesOf(key) {
  const cursor = term.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b[';
  return {
    escape: '\x1b', tab: '\t', enter: '\r', backspace: '\x7f',
    left: `${cursor}D`, right: `${cursor}C`, up: `${cursor}A`, down: `${cursor}B`,
    home: `${cursor}H`, end: `${cursor}F`,
  }[key];
}

// A tap on a key leaves the focus, and so the phone's keyboard, where it is.
keys.addEventListener('pointerdown', (event) => event.preventDefault());
keys.addEventListener('click', (event) => {
  const key = event.target.closest('button')?.dataset.key;
  if (key === undefined) return;
  if (key === 'control') {
    control.setAttribute('aria-pressed', String(control.getAttribute('aria-pressed') !== 'true'));
  } else {
    control.setAttribute('aria-pressed', 'false');
    give(bytesOf(key));
  }
  term.focus();
});

// The paste goes as text (pastedKeys), taken before xterm.js types it.
screenBox.addEventListener('paste', (event) => {
  event.preventDefault();
  event.stopImmediatePropagation();
  give(pastedKeys(event.clipboardData?.getData('text/plain') ?? ''));
}, { capture: true });

let typedThisRun = false;

function give(data) {
  if (data === '' || current === null || runEnded) return;
  typedThisRun = true;
  window.appgen.typed?.(data);
  current.type(new TextEncoder().encode(data));
}

term.onData((data) => give(latchedControl(data)));
term.onResize(() => current?.resize());

// ---------------------------------------------------------------------------
// Work not to lose
// ---------------------------------------------------------------------------
// Answers typed into a run that goes on, or an application not yet
// downloaded: leaving the page or starting again asks first.
let downloaded = true;

function workAtStake() {
  return runEnded ? !downloaded : typedThisRun;
}

window.addEventListener('beforeunload', (event) => {
  if (!workAtStake()) return;
  event.preventDefault();
  event.returnValue = '';
});

download.addEventListener('click', () => { downloaded = true; });

again.addEventListener('click', () => {
  if (!workAtStake()) {
    start();
    return;
  }
  document.getElementById('throw-away-question').textContent = runEnded
    ? 'The application is not downloaded. Start again all the same?'
    : 'The answers typed so far will be lost. Start again all the same?';
  throwAway.showModal();
});

// Closed here rather than by the form, so that the focus it gives back to
// Start again moves on to the new run's terminal at once.
throwAway.querySelector('form').addEventListener('submit', (event) => {
  event.preventDefault();
  throwAway.close();
  if (event.submitter?.value === 'again') start();
});

// ---------------------------------------------------------------------------
// A run
// ---------------------------------------------------------------------------

// The first screen, the page's or the program's, ends the loading.
function firstScreenDrawn() {
  if (window.appgen.firstScreenAt !== null) return;
  requestAnimationFrame(() => { window.appgen.firstScreenAt ??= performance.now(); });
  loading.hidden = true;
}

function showOutcome(status, application, errors) {
  const message = outcomeOf(status, application, errors);
  if (message === null) {
    const name = savedName(application.name);
    const blob = new Blob([application.bytes], { type: 'application/octet-stream' });
    download.href = URL.createObjectURL(blob);
    download.download = name;
    download.textContent = `Download ${name} (${application.bytes.length} bytes)`;
    download.hidden = false;
    outcome.textContent = name === application.name
      ? 'The application is saved:' : `The application is saved (the program named it ${application.name}):`;
    downloaded = false;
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

// The first run starts on the first screen as the page drew it, which the
// program draws again, cell for cell.
async function run() {
  if (current !== null) current.letGo();
  clearOutcome();
  runEnded = false;
  typedThisRun = false;
  downloaded = true;
  window.appgen.status = window.appgen.filesLeft = null;
  if (current !== null) term.reset();
  term.focus();

  const terminal = new ProgramTerminal(term, {
    onSettled: () => {
      if (terminal !== current) return;
      if (window.appgen.programWaitsAt === null && terminal.waitsForAKey()) {
        // The terminal draws what it parsed in the next frame, before this.
        requestAnimationFrame(() => { window.appgen.programWaitsAt = performance.now(); });
        firstScreenDrawn();
        again.disabled = false;
      }
      if (terminal.waitsForAKey()) followTheCursor();
      checkSettled();
    },
    onSaid: say,
  });
  current = terminal;
  const errors = [];
  const instance = await (await createProgram)({
    pageTerminal: terminal,
    noInitialRun: true,
    // The code is given below; this keeps the runtime from making its URL
    // out of its own, which a data: URL cannot be the base of.
    locateFile: (path) => path,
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
  firstControl().focus();
  checkSettled();
}

function showFailure(error) {
  again.disabled = false;
  loading.hidden = false;
  loading.textContent = `The program could not run here: ${error.message}`;
}

function start() {
  run().catch(showFailure);
}

// ---------------------------------------------------------------------------
// The terminal's size
// ---------------------------------------------------------------------------

// What the window leaves the terminal, in CSS pixels: main's width and the
// window's height, less main's padding; less the keys and buttons where
// they are beside the terminal (a phone on its side), and where they are
// below it, the height with them in view too.
function room() {
  const main = document.querySelector('main');
  const style = getComputedStyle(main);
  const side = document.getElementById('side').getBoundingClientRect();
  const width = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = window.innerHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  if (style.flexDirection === 'row') {
    const beside = { width: width - side.width - parseFloat(style.columnGap), height };
    return { whole: beside, withSide: beside };
  }
  return { whole: { width, height }, withSide: { width, height: height - side.height - parseFloat(style.rowGap) } };
}

function cellSize() {
  const box = element.querySelector('.xterm-screen').getBoundingClientRect();
  return { width: box.width / term.cols, height: box.height / term.rows };
}

// The font size: the page's text size, or less where 80 x 25 would not fit,
// but no less than the smallest glyph.  The keys and buttons stay in view
// below the terminal where that costs it a quarter of its size at most;
// else they are below the window's bottom, and the terminal takes its
// whole height.
function fitToWindow() {
  const textSize = parseFloat(getComputedStyle(document.documentElement).fontSize);
  const smallest = SMALLEST_GLYPH / window.devicePixelRatio;
  const scaleIn = (space) => {
    const cell = cellSize();
    return Math.min(space.width / (COLUMNS * cell.width), space.height / (ROWS * cell.height));
  };
  const { whole, withSide } = room();
  const space = scaleIn(withSide) >= 0.75 * scaleIn(whole) ? withSide : whole;
  let fontSize = Math.max(smallest, Math.min(textSize, term.options.fontSize * scaleIn(space)));
  // The terminal's cells are whole device pixels: a few tries find the
  // size whose cells fit.
  for (let tries = 0; tries < 4; ++tries) {
    if (term.options.fontSize !== fontSize) term.options.fontSize = fontSize;
    const scale = scaleIn(space);
    if (scale >= 1 || fontSize <= smallest) break;
    fontSize = Math.max(smallest, fontSize * Math.min(scale, 0.99));
  }
  const cell = cellSize();
  const columns = Math.max(1, Math.min(COLUMNS, Math.floor(space.width / cell.width)));
  const rows = Math.max(1, Math.min(ROWS, Math.floor(space.height / cell.height)));
  if (columns !== term.cols || rows !== term.rows) term.resize(columns, rows);
  layOutRows();
}

// Zoomed in with the fingers, the view goes where the cursor is.
function followTheCursor() {
  if ((window.visualViewport?.scale ?? 1) > 1) term.textarea?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

// ---------------------------------------------------------------------------
// The start
// ---------------------------------------------------------------------------

// The terminal measures its cells as it opens: with the PC's font, or
// with a monospace one where that cannot be had.
await document.fonts.load(`16px "PC VGA"`).catch(() => {});
term.open(element);
// The rows as soon as the terminal has taken the program's bytes, before it
// draws them.
term.onWriteParsed(showRows);
// Phones: an Enter key that says so, and the keyboard's own help with
// words (corrections, capitals) left out.
term.textarea.setAttribute('enterkeyhint', 'enter');
term.textarea.setAttribute('autocomplete', 'off');
term.textarea.setAttribute('aria-label', `Keys for ${program}`);
term.textarea.setAttribute('aria-describedby', 'keyboard-hint');
fitToWindow();
window.addEventListener('resize', fitToWindow);
// The program's first screen, on a terminal of its size, while the program
// loads; keys typed meanwhile wait for it.
if (term.cols === COLUMNS && term.rows === ROWS)
  term.write(JSON.parse(document.getElementById('first-screen').textContent), firstScreenDrawn);
start();
