// ============================================================================
// The web page as its visitors meet it, in Chromium and Firefox ESR
// ============================================================================
//   node --test tests/web/visitors_test.mjs     (tests/run-web builds what it needs)
// What is around the program: what a screen reader finds, the way through
// by keyboard alone and the file it saves, the warning before answers are
// lost, the terminal's size at each zoom and on a phone.  page_test.mjs
// holds the program's screens and files against the native program's.
//
// APPGEN_SITE: the built page (build-web/site).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { inEachBrowser } from './browser.mjs';
import { serve } from './static_server.mjs';

const root = new URL('../..', import.meta.url).pathname;
const site = process.env.APPGEN_SITE ?? join(root, 'build-web/site');

let server;
before(async () => {
  server = await serve(site);
});
after(async () => {
  await server?.close();
});

const settled = (page) => page.evaluate(() => window.appgen.settled());

async function opened(context, { url = server.url, viewport } = {}) {
  const page = await context.newPage();
  if (viewport !== undefined) await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => window.appgen !== undefined);
  await settled(page);
  return page;
}

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await settled(page);
}

async function backTab(page) {
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
}

const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return element === window.term.textarea ? 'terminal' : element.id || element.tagName;
});

// A click on the link to the other program: resolves to 'asked' when the
// page asks first (told to stay), or 'left' once the other page is there.
function leaveFor(page, program) {
  return new Promise((resolve) => {
    const asked = (dialog) => {
      resolve(dialog.type() === 'beforeunload' ? 'asked' : dialog.type());
      dialog.dismiss().catch(() => {});
    };
    page.once('dialog', asked);
    page.waitForNavigation({ timeout: 10_000 }).then(() => {
      page.off('dialog', asked);
      resolve('left');
    }, () => {});
    page.click(`[data-program="${program}"]`).catch(() => {});
  });
}

inEachBrowser((browser, name) => {
  test('a screen reader finds the screen\'s rows and the question, and no blocks of the logo', async () => {
    const page = await opened(browser.browser);
    const rows = () => page.evaluate(() =>
      [...document.querySelectorAll('#rows > div:not([aria-hidden="true"])')].map((row) => row.textContent.trim()));
    assert.deepEqual(await rows(), ['VexiL [VoRN]             APPLiCATiON GENERAToR v.001ß']);
    await page.keyboard.press('x');
    await settled(page);
    await typeLine(page, 'app.txt');
    assert.deepEqual(await rows(), ['Handle :']);
    if (name === 'chromium') {
      const session = await page.createCDPSession();
      const { nodes } = await session.send('Accessibility.getFullAXTree');
      const names = nodes.filter((node) => !node.ignored).map((node) => `${node.role?.value}: ${node.name?.value ?? ''}`);
      assert.ok(names.includes('StaticText: Handle :'), 'the question is in the tree');
      assert.ok(names.includes('textbox: Keys for appgen'), 'the terminal\'s keys are named');
      assert.ok(!names.some((entry) => /[\u2580-\u259f]/u.test(entry)), 'no glyph of the logo is in the tree');
    }
    await page.close();
  });

  test('the keyboard alone: Tab is the program\'s, Shift-Tab leaves the terminal, and the run\'s end brings the focus to Download, which saves the file under the name it says', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'appgen-downloads-'));
    const context = await browser.browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: folder } });
    try {
      const page = await opened(context);
      assert.equal(await focused(page), 'terminal');
      await page.evaluate(() => {
        window.typed = '';
        window.appgen.typed = (data) => { window.typed += data; };
      });
      await page.keyboard.press('x');
      await page.keyboard.press('Tab');
      await settled(page);
      assert.equal(await focused(page), 'terminal');
      assert.equal(await page.evaluate(() => window.typed), 'x\t');
      await backTab(page);
      assert.equal(await focused(page), 'again');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'appgen');
      await backTab(page);
      await backTab(page);
      assert.equal(await focused(page), 'terminal', 'Shift-Tab from the buttons');
      assert.equal(await page.evaluate(() => window.typed), 'x\t', 'Shift-Tab gives the program nothing');

      // Names that browsers would change: the link says what they save.
      // Firefox's downloads take the focus from its window, so each name
      // has a page of its own.
      const saveByKeys = async (page, typed, saved) => {
        await typeLine(page, typed);
        await page.keyboard.down('Control');
        await page.keyboard.press('d');
        await page.keyboard.up('Control');
        for (const key of ['a', 'b']) {
          await page.keyboard.press(key);
          await settled(page);
        }
        assert.equal(await focused(page), 'download');
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), 'again');
        await backTab(page);
        assert.equal(await focused(page), 'download');
        const link = await page.evaluate(() => document.activeElement.textContent);
        assert.match(link, new RegExp(`^Download ${saved.replace(/\./g, '\\.')} \\(`));
        await page.keyboard.press('Enter');
        let files = [];
        for (let i = 0; i < 50 && !files.includes(saved); ++i) {
          await new Promise((resolve) => setTimeout(resolve, 100));
          files = readdirSync(folder);
        }
        assert.ok(files.includes(saved), `${saved} among the downloads: ${files}`);
        assert.match(readFileSync(join(folder, saved), 'latin1'), /^Handle : \r\nName : \r\n/);
        await page.close();
      };
      await page.keyboard.press('Backspace');  // the tab
      await saveByKeys(page, '.hidden', 'hidden');
      const another = await opened(context);
      await another.keyboard.press('x');
      await saveByKeys(another, '~%x.lnk', '__x.lnk.download');
    } finally {
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('answers typed, or an application not downloaded, are not lost without a warning', async () => {
    const context = await browser.browser.createBrowserContext({ downloadBehavior: { policy: 'deny' } });
    const page = await opened(context);
    const onPage = async (name) => {
      await page.waitForFunction((name) => window.appgen?.program === name, {}, name);
      await settled(page);
    };
    assert.equal(await leaveFor(page, 'appgen-plain'), 'left', 'at the title, before a key');
    await onPage('appgen-plain');
    await page.keyboard.press('x');
    await settled(page);
    assert.equal(await leaveFor(page, 'appgen'), 'asked', 'in the middle of a run');
    await page.evaluate(() => window.term.focus());  // back from the link
    await typeLine(page, 'app.txt');
    await page.keyboard.down('Control');
    await page.keyboard.press('d');
    await page.keyboard.up('Control');
    await page.keyboard.press('z');
    await settled(page);
    assert.equal(await leaveFor(page, 'appgen'), 'asked', 'with the application not downloaded');
    assert.equal(await page.evaluate(() => window.appgen.program), 'appgen-plain', 'still on the page');
    await page.click('#download');
    assert.equal(await leaveFor(page, 'appgen'), 'left', 'once downloaded');
    await onPage('appgen');
    await context.close();
  });

  // The glyphs' size on the display, at each zoom of a 1280 x 800 window:
  // CSS pixels shrink as the device's pixels per CSS pixel grow.
  test('the text grows with the zoom, in any step, until the terminal fills the window', async () => {
    const sizes = [];
    for (const zoom of [1, 1.25, 2, 4]) {
      const viewport = { width: Math.round(1280 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom };
      const page = await opened(browser.browser, { viewport });
      const { columns, rows, glyph, box } = await page.evaluate(() => ({
        columns: window.term.cols,
        rows: window.term.rows,
        glyph: window.term.options.fontSize * window.devicePixelRatio,
        box: document.querySelector('.xterm-screen').getBoundingClientRect().toJSON(),
      }));
      assert.deepEqual([columns, rows], [80, 25], `at ${zoom * 100} %`);
      assert.ok(box.right <= viewport.width && box.bottom <= viewport.height, `the terminal in the window at ${zoom * 100} %`);
      sizes.push(glyph);
      await page.close();
    }
    assert.equal(sizes[0], 16, 'the page\'s text size at 100 %');
    assert.equal(sizes[1], 20, '125 % of it at 125 %');
    assert.ok(sizes[2] >= 1.25 * sizes[0], `at 200 %: ${sizes}`);
    assert.ok(sizes[3] >= sizes[2], `at 400 %: ${sizes}`);
  });

  test('a phone: the terminal as wide as the screen, pinch zoom kept, an input for its keyboard', async () => {
    const page = await opened(browser.browser, { viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } });
    const seen = await page.evaluate(() => ({
      size: [window.term.cols, window.term.rows],
      width: document.querySelector('.xterm-screen').getBoundingClientRect().width,
      viewport: document.querySelector('meta[name="viewport"]').content,
      input: Object.fromEntries(['enterkeyhint', 'autocorrect', 'autocapitalize', 'spellcheck']
        .map((name) => [name, window.term.textarea.getAttribute(name)])),
    }));
    assert.deepEqual(seen.size, [80, 25]);
    assert.ok(seen.width >= 380, `the terminal ${seen.width} px wide`);
    assert.doesNotMatch(seen.viewport, /user-scalable|maximum-scale/);
    assert.deepEqual(seen.input, { enterkeyhint: 'enter', autocorrect: 'off', autocapitalize: 'off', spellcheck: 'false' });
    // Firefox over WebDriver BiDi has no touch to emulate.
    if (name === 'chromium') {
      const keys = await page.evaluate(() => [...document.querySelectorAll('#keys button')].map((key) => {
        const { width, height } = key.getBoundingClientRect();
        return { key: key.dataset.key, width, height };
      }));
      for (const key of ['escape', 'enter', 'backspace', 'left', 'right', 'up', 'down', 'control']) {
        const found = keys.find((button) => button.key === key);
        assert.ok(found && found.width >= 24 && found.height >= 24, `${key}: ${JSON.stringify(found)}`);
      }
      assert.ok(await page.evaluate(() => document.querySelector('.on-touch').checkVisibility()), 'the hint to tap');
      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
      await page.waitForFunction(() => window.innerWidth === 844);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      const { height, keysBeside } = await page.evaluate(() => ({
        height: document.querySelector('.xterm-screen').getBoundingClientRect().height,
        keysBeside: document.getElementById('keys').getBoundingClientRect().left >=
          document.querySelector('.xterm-screen').getBoundingClientRect().right,
      }));
      assert.ok(height >= 0.95 * 390, `on its side, the terminal ${height} px high`);
      assert.ok(keysBeside, 'the keys beside it');
    }
    await page.close();
  });

  test('the page says it loads, draws the first screen before the program is in, and keeps the keys typed meanwhile for it', async () => {
    const page = await browser.browser.newPage();
    await page.setRequestInterception(true);
    const held = { 'xterm.js': [], 'appgen.wasm': [] };
    page.on('request', (request) => {
      const name = new URL(request.url()).pathname.slice(1);
      if (held[name] !== undefined && held[name] !== null) held[name].push(request);
      else request.continue();
    });
    const release = (name) => {
      for (const request of held[name]) request.continue();
      held[name] = null;
    };
    // The page's script waits for the terminal's, held here.
    const loaded = page.goto(server.url);
    await page.waitForSelector('#again');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('loading').checkVisibility(),
                                                document.getElementById('again').disabled]), [true, true]);
    release('xterm.js');
    await loaded;
    await page.waitForFunction(() => window.appgen?.firstScreenAt != null);
    const shown = await page.evaluate(() => ({
      title: window.term.buffer.active.getLine(17).translateToString(true).trim(),
      loading: document.getElementById('loading').checkVisibility(),
      waits: window.appgen.programWaitsAt,
    }));
    assert.deepEqual(shown, { title: 'VexiL [VoRN]             APPLiCATiON GENERAToR v.001ß', loading: false, waits: null });
    await page.keyboard.press('x');
    release('appgen.wasm');
    await settled(page);
    assert.equal(await page.evaluate(() => window.term.buffer.active.getLine(19).translateToString(true).trim()),
                 'Enter Name of Application :');
    assert.equal(await page.evaluate(() => document.getElementById('again').disabled), false);
    await page.close();
  });

  test('the page in one file opens from the disk; the site\'s page opened so says to open it', async () => {
    const page = await opened(browser.browser, { url: pathToFileURL(join(site, 'appgen.html')).href });
    assert.equal(await page.evaluate(() => window.term.buffer.active.getLine(17).translateToString(true).trim()),
                 'VexiL [VoRN]             APPLiCATiON GENERAToR v.001ß');
    await page.close();
    if (name === 'chromium') {
      const index = await browser.browser.newPage();
      await index.goto(pathToFileURL(join(site, 'index.html')).href);
      await index.waitForFunction(() => document.getElementById('loading').textContent.includes('appgen.html'));
      await index.close();
    }
  });
});
