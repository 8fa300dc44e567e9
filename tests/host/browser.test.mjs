// Chromium opens the host's start address as the stand-in browser was told
// to; the page starts, keeps the host alive and notices when it is gone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch } from '../browser/chromium.mjs';
import { startHost, notice } from './host.mjs';

let browser, host;
before(async () => {
  browser = await launch();
  host = await startHost();
});
after(async () => {
  await host?.stop();
  await browser?.close();
});

// Polls from here, since the page's own timers are under the test's clock.
async function until(page, fn, what, arg) {
  for (let i = 0; i < 200; i++) {
    if (await page.evaluate(fn, arg)) return;
    await sleep(100);
  }
  assert.fail(what);
}

test('the page opens with the sample plan and keeps to the keep-alive contract', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.clock.install();
  await page.goto(host.url);
  assert.equal(page.url(), host.url + 'app');
  await until(page, () => !document.getElementById('summary').classList.contains('hidden'), 'no sample plan');
  assert.match(await page.evaluate(() => document.querySelector('link[rel="icon"]').href), /^data:image\/x-icon;base64,/);

  const renewed = page.waitForResponse((r) => r.url() === host.url + 'status');
  await page.clock.runFor(60_000);
  assert.equal((await renewed).status(), 204);

  await host.stop();
  await page.clock.runFor(60_000);
  await until(page, (n) => document.body.innerHTML === n, 'no notice', notice);
  assert.deepEqual(errors, []);
});
