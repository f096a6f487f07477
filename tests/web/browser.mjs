// Debian's Chromium and Firefox ESR, headless, through puppeteer-core:
// Chromium over its DevTools protocol, Firefox over WebDriver BiDi.  Each is
// found on PATH, or where CHROMIUM or FIREFOX says.  The machine may have no
// network, so Chromium's own calls home are all switched off; root needs
// Chromium's --no-sandbox.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { accessSync, constants } from 'node:fs';
import { after, before, describe } from 'node:test';
import puppeteer from 'puppeteer-core';

export const BROWSERS = ['chromium', 'firefox'];

const PROGRAMS = {
  chromium: { setting: 'CHROMIUM', names: ['chromium', 'chromium-browser'], packaged: 'chromium' },
  firefox: { setting: 'FIREFOX', names: ['firefox-esr', 'firefox'], packaged: 'firefox-esr' },
};

function pathOf(browser) {
  const { setting, names, packaged } = PROGRAMS[browser];
  if (process.env[setting]) return process.env[setting];
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      const path = join(folder, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error(`No ${names[0]} on PATH: scripts/install-packages ${packaged}, or set ${setting}`);
}

// Resolves to { browser, name, close }.
export async function launch(browser = 'chromium') {
  if (browser === 'firefox') {
    const firefox = await puppeteer.launch({
      browser: 'firefox',
      executablePath: pathOf('firefox'),
      headless: true,
      // Quiet at its start, as Chromium is made below.
      extraPrefsFirefox: { 'app.update.disabledForTesting': true, 'network.connectivity-service.enabled': false },
    });
    return { browser: firefox, name: browser, close: () => firefox.close() };
  }
  const profile = await mkdtemp(join(tmpdir(), 'appgen-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const chromium = await puppeteer.launch({ executablePath: pathOf('chromium'), args, headless: true });
  return {
    browser: chromium,
    name: browser,
    close: async () => {
      await chromium.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Declares the cases in each browser: the two side by side, each waiting on
// its round trips while the other works, and in each one case at a time, as
// one person would.  `cases(browser, name)` declares them; `browser.browser`
// is the launched one once they run.
export function inEachBrowser(cases) {
  describe('in each browser', { concurrency: true }, () => {
    for (const name of BROWSERS) {
      describe(`in ${name}`, { concurrency: 1 }, () => {
        const browser = { name, browser: null, close: async () => {} };
        before(async () => {
          Object.assign(browser, await launch(name));
        });
        after(async () => {
          await browser.close();
        });
        cases(browser, name);
      });
    }
  });
}
