// ============================================================================
// The web page in Chromium and Firefox ESR, against the native program in a pty
// ============================================================================
//   node --test tests/web/page_test.mjs     (tests/run-web builds what it needs)
// Each case types its keys into the page as real key events, one step at a
// time, and keeps the terminal's screen (term.buffer.active) once the
// program waits again.  The same bytes, as the page's terminal sent them,
// are then typed into the native program in a pseudo-terminal
// (native_screens, through libvterm), whose window takes each size that the
// page's terminal took, and the two are held cell for cell: characters,
// palette colours, the cursor.  At the end the file that the page offers is
// fetched and held byte for byte against the file that the native run
// left, and a run that saved nothing offers none and says so.
//
// APPGEN_SITE: the built page (build-web/site); APPGEN_NATIVE_BUILD: a native
// build with its tests (build), whose programs and native_screens are used.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';

import { BROWSERS, inEachBrowser } from './browser.mjs';
import { serve } from './static_server.mjs';

const root = new URL('../..', import.meta.url).pathname;
const site = process.env.APPGEN_SITE ?? join(root, 'build-web/site');
const nativeBuild = process.env.APPGEN_NATIVE_BUILD ?? join(root, 'build');

// ---------------------------------------------------------------------------
// Steps: what a person does at one wait of the program
// ---------------------------------------------------------------------------
const type = (text) => ({ type: text });
const press = (key) => ({ press: key });  // by puppeteer's name for the key
const ctrl = (key) => ({ ctrl: key });
const resize = (columns, rows) => ({ resize: [columns, rows] });  // the terminal's, as the page may
const viewport = (width, height) => ({ viewport: [width, height] });  // the window's, in CSS pixels
const written = (text) => ({ written: text });  // to the terminal by someone else
const paste = (text) => ({ paste: text });  // as the browser's paste gives it
const tap = (key) => ({ tap: key });  // on the page's row of keys, by its data-key
const character = (text) => ({ character: text });  // as a phone's keyboard gives it, with no key event
const compose = (text) => ({ compose: text });  // through an input method (Chromium's IME)
const line = (text) => [type(text), press('Enter')];

// The example application's 23 answers: the words of tests/example/answers.txt
// after the title's key and the file's name.
const EXAMPLE = readFileSync(new URL('../example/answers.txt', import.meta.url), 'latin1')
  .slice(1).trim().split(/\s+/).slice(1, 24);

// Every answer on one line, and words after them up to that length.
function longLine(length) {
  let text = `${EXAMPLE.join(' ')} `;
  while (text.length < length) text += 'more ';
  return text;
}

// A phone, upright.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const CASES = [
  {
    name: 'the example interview, typed with the editing keys, is saved as the native program saves it',
    program: 'appgen',
    // What a screen reader is told as the waits start, a name refused too.
    hears: [[0, 'VoRN\nVexiL [VoRN] APPLiCATiON GENERAToR v.001ß'], [1, 'Enter Name of Application :'],
            [3, 'Is a directory\nEnter Name of Application :'], [9, 'Handle :'], [12, 'Full Name :'],
            [41, 'ANARCHY [ ]'],
            [59, 'Please elighten us on anything you have Cracked/Phreaked/Hacked/etc. recently'],
            [65, 'Now, Please ZIP your application and send it to ANY VoRN\nsupport Board:\n' +
                 'Cold Circuit (416) 555-0117 [S]: Marrow\nDead Air BBS (905) 555-0162 [S]: Kestrel\n' +
                 'Static Pulse (VoRN WHQ) (613) 555-0190 [S]: Vexil'],
            [66, 'Programmed by Vexil -/- [VoRN]']],
    steps: [
      type('x'),
      ...line('.'),
      // "ap.txt", then a p put in after the a: app.txt
      type('ap.txt'), press('Home'), press('ArrowRight'), type('p'), press('End'), press('Enter'),
      type(`${EXAMPLE[0]} foo`), ctrl('w'), press('Enter'),
      ...line(EXAMPLE[1]),
      type('Ottawa'), ctrl('u'), ...line('Québec'),  // é is CP437's 130 in the file
      type('Canadaa'), press('ArrowLeft'), press('Delete'), press('Enter'),
      written('\x1b[2J\x1b[5;5Hnoise'), ctrl('l'),
      type('555-0124'), press('Backspace'), press('Backspace'), type('42'), press('Enter'),
      ...EXAMPLE.slice(5).flatMap(line),
      press('a'),  // the submission notice
      press('b'),  // the credits
    ],
  },
  {
    name: 'a line longer than the screen wraps and scrolls as the native echo does, and its words answer in order',
    program: 'appgen',
    steps: [type('x'), ...line('long.txt'), type(longLine(2100)), press('Enter'), press('a'), press('b')],
  },
  {
    name: 'appgen-plain: Ctrl-D ends the input, and the answers so far are saved',
    program: 'appgen-plain',
    steps: [type('x'), ...line('plän.txt'), ...line(EXAMPLE[0]), ctrl('d'), press('z')],
  },
  {
    name: 'Escape at the title ends the run with no file',
    program: 'appgen',
    steps: [press('Escape')],
  },
  {
    name: 'Ctrl-C in a line ends the run, and the unfinished file is gone',
    program: 'appgen',
    steps: [type('x'), ...line('app.txt'), type('Night'), ctrl('c')],
  },
  {
    name: 'Ctrl-D before a name ends the input, and the page says why nothing was saved',
    program: 'appgen',
    steps: [type('x'), ctrl('d'), press('a'), press('b')],
    said: /^Nothing was saved: appgen: not saved: /,
  },
  {
    name: 'Start again in the middle of a line runs a new interview from the title, and only its file is offered',
    program: 'appgen',
    before: [type('x'), ...line('first.txt'), type('Night')],
    asksFirst: true,
    steps: [type('x'), ...line('second.txt'), ctrl('d'), press('a'), press('b')],
  },
  {
    name: 'Start again after a run that saved nothing',
    program: 'appgen-plain',
    before: [press('Escape')],
    asksFirst: false,
    steps: [type('x'), ...line('plain.txt'), ...line(EXAMPLE[0]), ctrl('d'), press('z')],
  },
  {
    name: 'a paste is text: its line ends are Enters and its tabs blanks, and no other control character reaches the program',
    program: 'appgen-plain',
    steps: [type('x'), paste('app.txt\r\nNight\x03owl\x08\x08\tJo\x04_Doe\x1b[A\rOnt\x1aario\nCanada\x7f\x0b\x00 555\r\n'),
            ctrl('d'), press('z')],
    gives: [null, 'app.txt\rNightowl\tJo_Doe[A\rOntario\rCanada 555\r'],
  },
  {
    name: 'a phone: its row of keys and the words its keyboard gives, typed or composed, are keys as typed',
    program: 'appgen-plain',
    device: PHONE,
    browsers: ['chromium'],
    steps: [tap('enter'), character('b'), tap('backspace'), character('a'), compose('pp.txt'), tap('left'),
            tap('left'), tap('home'), tap('end'), tap('enter'), tap('escape'), compose('Nightowl'), tap('tab'),
            character('Jo'), tap('enter'), character('x'), tap('control'), character('u'), tap('control'),
            character('d'), tap('down')],
    gives: [null, 'b', '\x7f', 'a', 'pp.txt', '\x1b[D', '\x1b[D', '\x1b[H', '\x1b[F', '\r', '\x1b', 'Nightowl', '\t',
            'Jo', '\r', 'x', '', '\x15', '', '\x04', '\x1b[B'],
  },
  {
    name: 'the page in one file, from a folder on the disk, runs the program as the served page does',
    program: 'appgen-plain',
    fromDisk: true,
    steps: [type('x'), ...line('disk.txt'), ...line(EXAMPLE[0]), ctrl('d'), press('z')],
  },
  {
    name: 'the link offers the file under the name a browser saves it as, which it says',
    program: 'appgen',
    steps: [type('x'), ...line('.a:b?c*.txt'), ctrl('d'), press('a'), press('b')],
    savedAs: 'a_b_c_.txt',
  },
  {
    name: 'a terminal or a window too small for the title shows how large it must be, and the screen comes back',
    program: 'appgen',
    steps: [resize(60, 20), resize(80, 25), viewport(240, 150), viewport(800, 600), press('Escape')],
    shows: [[1, 1, 'Window too small:'], [1, 2, 'needs 64 x 20'], [2, 18, 'VexiL [VoRN]'],
            [3, 1, 'Window too small:'], [4, 18, 'VexiL [VoRN]']],
  },
];

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

// The terminal's screen, as native_screens writes one.
function screenOfPage() {
  const buffer = window.term.buffer.active;
  const cells = [];
  const cell = buffer.getNullCell();
  for (let y = 0; y < window.term.rows; ++y) {
    const row = buffer.getLine(buffer.viewportY + y);
    for (let x = 0; x < window.term.cols; ++x) {
      row.getCell(x, cell);
      cells.push([
        cell.getChars().codePointAt(0) ?? 32,
        cell.isFgDefault() ? -1 : cell.getFgColor(),
        cell.isBgDefault() ? -1 : cell.getBgColor(),
      ]);
    }
  }
  return { columns: window.term.cols, rows: window.term.rows, cursor: [buffer.cursorX + 1, buffer.cursorY + 1], cells };
}

// What the page offers at the end: the download's name and bytes, or none
// and what it says.
async function endOfPage() {
  const link = document.getElementById('download');
  const said = document.getElementById('outcome').textContent;
  const { status, filesLeft } = window.appgen;
  if (link.hidden) return { status, filesLeft, said, file: null };
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  return { status, filesLeft, said, linkText: link.textContent, file: { name: link.download, bytes: Array.from(bytes) } };
}

async function doStep(page, step) {
  if (step.type !== undefined) await page.keyboard.type(step.type);
  else if (step.press !== undefined) await page.keyboard.press(step.press);
  else if (step.ctrl !== undefined) {
    await page.keyboard.down('Control');
    await page.keyboard.press(step.ctrl);
    await page.keyboard.up('Control');
  } else if (step.written !== undefined) {
    await page.evaluate((text) => new Promise((resolve) => window.term.write(text, resolve)), step.written);
  } else if (step.resize !== undefined) {
    await page.evaluate(([columns, rows]) => window.term.resize(columns, rows), step.resize);
  } else if (step.paste !== undefined) {
    await page.evaluate((text) => {
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/plain', text);
      const event = new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true });
      // Firefox gives a paste made by a script an empty clipboard of its own.
      if (event.clipboardData?.getData('text/plain') !== text) Object.defineProperty(event, 'clipboardData', { value: clipboardData });
      window.term.textarea.dispatchEvent(event);
    }, step.paste);
  } else if (step.tap !== undefined) {
    await page.tap(`#keys [data-key="${step.tap}"]`);
  } else if (step.character !== undefined) {
    await page.keyboard.sendCharacter(step.character);
  } else if (step.compose !== undefined) {
    const session = await page.createCDPSession();
    const end = step.compose.length;
    await session.send('Input.imeSetComposition', { text: step.compose, selectionStart: end, selectionEnd: end });
    await session.send('Input.insertText', { text: step.compose });
    await session.detach();
  } else {
    // The page fits its terminal to the window when the window says it
    // changed, before the next frame.
    const [width, height] = step.viewport;
    await page.setViewport({ width, height });
    await page.waitForFunction(([w, h]) => window.innerWidth === w && window.innerHeight === h, {}, step.viewport);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
}

// Once the program waits again after a step, in one call: the screen, what
// a screen reader was told last, and what the native program is to be
// given for the step: the bytes that the page's terminal sent for it, the
// size the terminal took, or the bytes that someone else wrote to the
// terminal.
async function afterStep(page, step) {
  const seen = await page.evaluate(async (sized) => {
    await window.appgen.settled();
    const heard = [...document.getElementById('heard').children].map((sentence) => sentence.textContent).join('\n');
    const given = sized ? { resize: [window.term.cols, window.term.rows] } : { keys: window.typed };
    window.typed = '';
    return { screen: window.screenOfPage(), heard, given };
  }, step?.resize !== undefined || step?.viewport !== undefined);
  return step?.written !== undefined ? { ...seen, given: { written: step.written } } : seen;
}

// The page's screens at its first wait and after each step, what each step
// gave the program, and what it offers at the end; after
// the steps `before` and Start again, where a case has them.
async function runInPage(browser, url, { program, before, asksFirst, steps, device, fromDisk }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Copied alone into a folder whose path holds a blank: the page in one
  // file needs nothing beside it.
  const folder = fromDisk ? mkdtempSync(join(tmpdir(), 'appgen page ')) : null;
  try {
    if (device !== undefined) await page.setViewport(device);
    if (folder === null) {
      await page.goto(`${url}?program=${program}`);
    } else {
      copyFileSync(join(site, `${program}.html`), join(folder, `${program}.html`));
      await page.goto(pathToFileURL(join(folder, `${program}.html`)).href);
    }
    await page.waitForFunction(() => window.appgen !== undefined && window.term !== undefined);
    await page.evaluate(() => {
      window.typed = '';
      window.appgen.typed = (data) => { window.typed += data; };
    });
    await page.evaluate(() => window.appgen.settled());
    if (before !== undefined) {
      for (const step of before) {
        await doStep(page, step);
        await page.evaluate(() => window.appgen.settled());
      }
      await page.click('#again');
      // A run with answers typed is thrown away only when the page has
      // asked and been told to.
      assert.equal(await page.evaluate(() => document.getElementById('throw-away').open), asksFirst,
                   'Start again asks first');
      if (asksFirst) await page.click('#throw-away button[value="again"]');
      await page.evaluate(() => window.appgen.settled());
      await page.evaluate(() => { window.typed = ''; });
    }
    await page.evaluate(`window.screenOfPage = ${screenOfPage}`);
    const first = await afterStep(page);
    const screens = [first.screen];
    const said = [first.heard];
    const given = [];
    for (const step of steps) {
      await doStep(page, step);
      const seen = await afterStep(page, step);
      screens.push(seen.screen);
      said.push(seen.heard);
      given.push(seen.given);
    }
    const end = await page.evaluate(endOfPage);
    assert.deepEqual(errors, [], 'the page threw');
    return { screens, said, given, end };
  } finally {
    await page.close();
    if (folder !== null) rmSync(folder, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------
// The native program
// ---------------------------------------------------------------------------

// Not spawned synchronously: the other browser's cases go on meanwhile.
async function runNatively(program, given) {
  const folder = mkdtempSync(join(tmpdir(), 'appgen-native-'));
  try {
    const hex = (text) => Buffer.from(text, 'utf8').toString('hex');
    const input = given.map(({ keys, resize, written }) => {
      if (resize !== undefined) return `resize ${resize[0]} ${resize[1]}\n`;
      if (written !== undefined) return `written ${hex(written)}\n`;
      return `keys ${hex(keys)}\n`;
    });
    const output = join(folder, 'screens');
    const run = execFile(join(nativeBuild, 'tests/native_screens'), [join(nativeBuild, program), output]);
    run.stdin.end(input.join(''));
    let said = '';
    run.stdout.on('data', (data) => { said += data; });
    run.stderr.on('data', (data) => { said += data; });
    const status = await new Promise((resolve) => run.on('close', resolve));
    assert.equal(status, 0, `native_screens: ${said}`);
    const lines = readFileSync(output, 'utf8').trim().split('\n').map((json) => JSON.parse(json));
    const end = lines.pop();
    const files = end.files.map(({ name, bytes }) => ({
      name: Buffer.from(name, 'hex').toString('utf8'),
      bytes: Array.from(Buffer.from(bytes, 'hex')),
    }));
    return { screens: lines, status: end.signal !== undefined ? 128 + end.signal : end.status, files };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------
// Held against each other
// ---------------------------------------------------------------------------

function rowText(screen, row) {
  return screen.cells.slice((row - 1) * screen.columns, row * screen.columns)
    .map(([code]) => String.fromCodePoint(code)).join('');
}

// A blank shows its background alone: an erase gives the page's terminal
// blanks in the default foreground and libvterm blanks in the pen's.
function looksTheSame([character, foreground, background], [otherCharacter, otherForeground, otherBackground]) {
  if (character === 32 && otherCharacter === 32) return background === otherBackground;
  return character === otherCharacter && foreground === otherForeground && background === otherBackground;
}

// The first difference, or null.
function difference(page, native) {
  if (page.columns !== native.columns || page.rows !== native.rows)
    return `the page's terminal is ${page.columns} x ${page.rows}, the native one ${native.columns} x ${native.rows}`;
  for (let i = 0; i < page.cells.length; ++i) {
    const [pageCell, nativeCell] = [page.cells[i], native.cells[i]];
    if (looksTheSame(pageCell, nativeCell)) continue;
    const row = Math.floor(i / page.columns) + 1;
    const column = (i % page.columns) + 1;
    return `row ${row}, column ${column}: the page has [character, foreground, background] ${JSON.stringify(pageCell)}, ` +
      `the native program ${JSON.stringify(nativeCell)}\n  page:   |${rowText(page, row)}|\n  native: |${rowText(native, row)}|`;
  }
  if (page.cursor.join() !== native.cursor.join())
    return `the page's cursor is at column ${page.cursor[0]}, row ${page.cursor[1]}; the native one at ${native.cursor}`;
  return null;
}

function describeStep(step) {
  if (step === undefined) return 'the first wait';
  return `after ${JSON.stringify(step)}`;
}

let server;

before(async () => {
  server = await serve(site);
});

after(async () => {
  await server?.close();
});

// ---------------------------------------------------------------------------
// What the page looks like
// ---------------------------------------------------------------------------

// The colour of the top left pixel of a PNG of RGB or RGBA: its first row's
// first pixel comes out the same whatever the row's filter.
function firstPixel(png) {
  let data = Buffer.alloc(0);
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') data = Buffer.concat([data, png.subarray(at + 8, at + 8 + length)]);
    at += 12 + length;
  }
  const pixels = inflateSync(data);
  return `#${pixels.subarray(1, 4).toString('hex')}`;
}

inEachBrowser((browser, name) => {
  test('the title screen shows in the VGA\'s colours and font', { timeout: 60_000 }, async () => {
    const page = await browser.browser.newPage();
    try {
      await page.goto(server.url);
      await page.waitForFunction(() => window.appgen !== undefined && window.term !== undefined);
      await page.evaluate(() => window.appgen.settled());
      assert.ok(await page.evaluate(() => [...document.fonts].some((face) =>
        face.family.replaceAll('"', '') === 'PC VGA' && face.status === 'loaded')), 'the PC font is loaded');
      const screen = await page.evaluate(screenOfPage);
      const box = await page.evaluate(() => {
        const { x, y, width, height } = document.querySelector('.xterm-screen').getBoundingClientRect();
        return { x, y, width: width / window.term.cols, height: height / window.term.rows };
      });
      // A full block shows its foreground alone, a blank its background.
      const samples = [
        [(c) => c[0] === 0x2588 && c[1] === 9, '#ff5555'],  // bright red
        [(c) => c[0] === 0x2588 && c[1] === 8, '#555555'],  // dark grey
        [(c) => c[0] === 32 && c[2] === 1, '#aa0000'],      // red
        [(c) => c[0] === 32 && c[2] === 0, '#000000'],      // black
      ];
      for (const [chosen, colour] of samples) {
        const i = screen.cells.findIndex(chosen);
        assert.ok(i >= 0);
        const clip = {
          x: Math.floor(box.x + ((i % screen.columns) + 0.5) * box.width),
          y: Math.floor(box.y + (Math.floor(i / screen.columns) + 0.5) * box.height),
          width: 1,
          height: 1,
        };
        assert.equal(firstPixel(Buffer.from(await page.screenshot({ clip }))), colour, `cell ${JSON.stringify(screen.cells[i])}`);
      }
    } finally {
      await page.close();
    }
  });

  describe('the web page against the native program', { concurrency: 1 }, () => {
    for (const testCase of CASES) {
      const skip = !(testCase.browsers ?? BROWSERS).includes(name) && `no ${name} in this case`;
      test(testCase.name, { timeout: 60_000, skip }, async () => {
        const page = await runInPage(browser.browser, server.url, testCase);
        const native = await runNatively(testCase.program, page.given);

        assert.equal(page.screens.length, native.screens.length);
        for (let i = 0; i < page.screens.length; ++i) {
          const found = difference(page.screens[i], native.screens[i]);
          assert.equal(found, null, `${describeStep(testCase.steps[i - 1])} (step ${i}): ${found}`);
        }

        for (const [step, row, text] of testCase.shows ?? [])
          assert.ok(rowText(page.screens[step], row).startsWith(text), `step ${step}, row ${row}: ${rowText(page.screens[step], row)}`);
        for (const [step, words] of testCase.hears ?? []) assert.equal(page.said[step], words, `heard at step ${step}`);
        for (const [i, keys] of (testCase.gives ?? []).entries())
          if (keys !== null) assert.equal(page.given[i].keys, keys, `what step ${i + 1} gave the program`);

        assert.equal(page.end.status, native.status, 'the exit status');
        assert.equal(page.end.filesLeft, native.files.length, 'the files left');
        assert.ok(native.files.length <= 1, 'the native run left one file at most');
        if (native.files.length === 1) {
          const savedAs = testCase.savedAs ?? native.files[0].name;
          assert.deepEqual(page.end.file, { ...native.files[0], name: savedAs }, 'the download is the native record');
          assert.match(page.end.linkText, new RegExp(`^Download ${savedAs.replace(/\./g, '\\.')} \\(`), 'the link says the name');
        } else {
          assert.equal(page.end.file, null, 'a run that saved nothing offers no file');
          assert.match(page.end.said, testCase.said ?? /^Nothing was saved: /);
        }
      });
    }
  });
});
