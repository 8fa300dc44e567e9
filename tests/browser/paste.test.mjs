// Rows pasted from a spreadsheet, through the import button of the real page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileBrowser, openPage, started } from './chromium.mjs';

const browser = fileBrowser();

const startedPage = async () => started(await openPage(browser()));

const state = (page) =>
  page.evaluate(() => ({
    rows: rows(),
    paste: document.getElementById('paste').value,
    error: document.getElementById('error').textContent,
    plan: result !== null,
    shown: !document.getElementById('summary').classList.contains('hidden'),
  }));

test('a bad line adds nothing; a good paste appends behind the rows already there', async () => {
  const page = await startedPage();
  await page.click('#add');
  const before = await state(page);
  assert.equal(before.rows.length, 5);

  const bad = 'T64 F 01\tD04\tKasa düşey\t2580\t60\t100';
  const refused = 'T64 F 01\tD01\tKasa yatay\t1000\t200\n' + bad;
  await page.fill('#paste', refused);
  await page.click('#import');
  assert.deepEqual(await state(page), { ...before, paste: refused, error: 'Geçersiz kesim: ' + bad });

  const pasted = [
    'Profil kodu\tPoz\tParça\tKesim (mm)\tAdet',
    'D7\tKasa yatay\t25 K 02\t800\t4',
    'T64 F 01\tD04\tKasa düşey\t2580\t90\t45°\t100',
    ' X ;P;;1;2',
  ].join('\r\n');
  await page.fill('#paste', pasted);
  await page.click('#import');
  const after = await state(page);
  assert.deepEqual(after, {
    rows: [
      ...before.rows,
      ['25 K 02', 'D7', 'Kasa yatay', '800', '4', '90', '90'],
      ['T64 F 01', 'D04', 'Kasa düşey', '2580', '100', '90', '45'],
      ['X', 'P', '', '1', '2', '90', '90'],
    ],
    paste: '',
    error: '',
    plan: false,
    shown: false,
  });
  // The fields keep the blanks as pasted; only reading them trims.
  assert.equal(await page.locator('#rows tr').nth(7).locator('input').first().inputValue(), ' X ');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a paste of blanks adds nothing but clears the error and hides the plan', async () => {
  const page = await startedPage();
  const before = await state(page);
  await page.fill('#paste', 'A\tB');
  await page.click('#import');
  assert.equal((await state(page)).error, 'Her satırda en az 5 sütun olmalı.');
  await page.fill('#paste', ' \n\t \n');
  await page.click('#import');
  assert.deepEqual(await state(page), { ...before, plan: false, shown: false });
  await page.close();
});
