// Starts Debian's Chromium headless for the page tests, and opens the
// assembled page from the build tree.
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const flags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // A new page here also loads the address bar's popup, a page of the
  // browser's own that a headless run never shows and the product's app
  // window has no address bar for: on two cores its renderer took a third of
  // the CPU while a page started.
  '--disable-features=WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup',
];

export async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: flags });
}

// The browser of one test file, launched before its first test and closed
// after its last; called at the file's top level, it gives a function that
// returns that browser. setup(browser) runs in the same hook, since the
// runner starts a file's hooks at once, not in turn.
export function fileBrowser(setup) {
  let browser;
  before(async () => {
    browser = await launch();
    await setup?.(browser);
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

export function pageUrl() {
  const file = process.env.QZ_PAGE;
  if (!file) throw new Error('QZ_PAGE is not set: run the tests through ctest');
  return pathToFileURL(file).href;
}

// A fresh page with the assembled document loaded; errors on the page fail the test.
export async function openPage(browser, url = pageUrl()) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(url);
  page.errors = errors;
  return page;
}

// Waits for the page's start-up, which ends with a plan or a message on screen
// and the plan's blocks laid out, as they are from the frame after the first.
export async function started(page) {
  await page.waitForFunction(
    () =>
      (!document.getElementById('summary').classList.contains('hidden') || document.getElementById('error').textContent !== '') &&
      !document.getElementById('patterns').classList.contains('later')
  );
  return page;
}

// A started page of the browser whose dialogs are all accepted.
export async function startedPage(browser) {
  const page = await openPage(browser);
  page.on('dialog', (d) => d.accept());
  return started(page);
}

// The file a click on the button downloads: its suggested name, path and bytes.
export async function downloadOf(page, button) {
  const started = page.waitForEvent('download');
  await page.click(button);
  const download = await started;
  const path = await download.path();
  return { name: download.suggestedFilename(), path, bytes: readFileSync(path) };
}

// Scrolls the cut table's view as its scroll bar does, to a fraction of the
// way down, and waits for the frame after the scroll.
export async function scrollRows(page, fraction) {
  await page.evaluate((fraction) => {
    const view = document.getElementById('rows').closest('.scroll');
    view.scrollTop = fraction * (view.scrollHeight - view.clientHeight);
  }, fraction);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}
