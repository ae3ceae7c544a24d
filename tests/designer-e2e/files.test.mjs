// The form's files, in Debian's chromium: every file of changes an interrupted designer left is
// offered, newest first, with its time, and one recovered and saved is gone; Save as and Open
// work on the forms of the folder; copy and paste go between designers through the system
// clipboard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  componentOf, formOf, launchChromium, openDesigner, settled, startDesigner, tearDown, writeOrderForm,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-files-'));
const started = [];
let context;

before(async () => {
  context = await launchChromium(path.join(work, 'profile'), { width: 1400, height: 900 });
});

after(async () => {
  for (const designer of started) designer.server.kill('SIGINT');
  await tearDown(context, null, work);
});

async function design(file) {
  const designer = await startDesigner(wbforms, file);
  started.push(designer);
  const page = await context.newPage();
  await page.goto(designer.address);
  await page.waitForSelector('body[data-ready="true"]');
  return { designer, page };
}

async function stop({ designer, page }) {
  await page.close();
  const ended = new Promise((resolve) => designer.server.once('exit', resolve));
  designer.server.kill('SIGINT');
  await ended;
}

const smallForm = (width) => `object Form1: TForm\n  Width = ${width}\n  Height = 200\nend\n`;

test('every rescue file is offered newest first with its time, and one recovered and saved is gone', async () => {
  const file = path.join(work, 'rescued.dfm');
  writeFileSync(file, smallForm(640));
  const rescues = [
    { file: `${file}.unsaved`, width: 300, time: new Date('2024-03-01T10:00:00Z') },
    { file: `${file}.unsaved-2`, width: 400, time: new Date('2024-03-02T10:00:00Z') },
  ];
  for (const rescue of rescues) {
    writeFileSync(rescue.file, smallForm(rescue.width));
    utimesSync(rescue.file, rescue.time, rescue.time);
  }
  let open = await design(file);
  await open.page.waitForSelector('#recovery:not([hidden])');
  const listed = await open.page.$$eval('#recovery-list li', (items) => items.map((item) => [item.dataset.file, item.querySelector('time').dateTime]));
  assert.deepEqual(listed, [[rescues[1].file, rescues[1].time.toISOString()], [rescues[0].file, rescues[0].time.toISOString()]]);
  await open.page.click(`#recovery-list li[data-file="${rescues[1].file}"] button:text("Recover")`);
  await settled(open.page);
  assert.equal(componentOf(await formOf(open.designer), 'Form1').width, 400);
  await open.page.keyboard.press('Control+s');
  await open.page.waitForFunction(() => document.querySelector('#message').textContent.startsWith('Saved'));
  assert.equal(existsSync(rescues[1].file), false, 'recovered and saved: gone');
  assert.equal(existsSync(rescues[0].file), true, 'neither recovered nor discarded: kept');
  await stop(open);

  open = await design(file);
  await open.page.waitForSelector('#recovery:not([hidden])');
  assert.deepEqual(await open.page.$$eval('#recovery-list li', (items) => items.map((item) => item.dataset.file)), [rescues[0].file]);
  await open.page.click('#recovery-list li button:text("Discard")');
  await open.page.waitForSelector('#recovery', { state: 'hidden' });
  assert.equal(existsSync(rescues[0].file), false);
  await stop(open);
});

test('Save as writes another form of the folder, and Open designs another one', async () => {
  const folder = path.join(work, 'folder');
  const file = writeOrderForm(wbforms, folder, 'first.dfm');
  writeFileSync(path.join(folder, 'second.dfm'), smallForm(500));
  const open = await design(file);
  const { page } = open;
  await page.click('[data-tree="Send"]');
  await page.keyboard.press('ArrowRight');
  await settled(page);
  page.once('dialog', (dialog) => dialog.accept('copy.dfm'));
  await page.click('#save-as');
  await page.waitForFunction(() => document.querySelector('#message').textContent.startsWith('Saved as'));
  const copy = path.join(folder, 'copy.dfm');
  assert.ok(readFileSync(copy, 'latin1').startsWith('object OrderForm: TOrderForm'));
  assert.equal(await page.textContent('#file'), copy);
  assert.equal(await page.textContent('#modified'), 'saved');
  assert.notEqual(readFileSync(file, 'latin1'), readFileSync(copy, 'latin1'), 'the first file stays as it was');

  // Open lists the forms of the folder; a form with changes asks first.
  await page.click('[data-tree="Send"]');
  await page.keyboard.press('ArrowRight');
  await settled(page);
  await page.click('#open');
  await page.waitForSelector('#open-dialog[open]');
  assert.deepEqual(await page.$$eval('#open-list button', (buttons) => buttons.map((b) => b.textContent)),
    ['copy.dfm', 'first.dfm', 'second.dfm']);
  page.once('dialog', (dialog) => dialog.accept());
  await page.click('#open-list button[data-form="second.dfm"]');
  await page.waitForFunction(() => document.querySelector('#message').textContent.startsWith('Opened'));
  assert.equal(await page.textContent('#file'), path.join(folder, 'second.dfm'));
  assert.equal(componentOf(await formOf(open.designer), 'Form1').width, 500);
  assert.equal(await page.locator('#overlay [data-name="Send"]').count(), 0);
  await stop(open);
});

test('copy and paste go between designers through the system clipboard', async () => {
  const from = await design(writeOrderForm(wbforms, work, 'from.dfm'));
  const into = await design(path.join(work, 'into.dfm'));
  await into.page.click('[data-class="TWbPage"]');
  await into.page.click('#surface', { position: { x: 20, y: 20 } });
  await settled(into.page);

  await from.page.bringToFront();
  await from.page.click('[data-tree="Summary"]');
  await from.page.keyboard.press('Control+c');
  await settled(from.page);
  await into.page.bringToFront();
  await into.page.click('[data-tree="WbPage1"]');
  await into.page.keyboard.press('Control+v');
  await into.page.waitForSelector('#overlay [data-name="Summary"] [data-name="Message"]');
  const pasted = await formOf(into.designer);
  assert.equal(componentOf(pasted, 'Summary').parent, 'WbPage1');
  assert.equal(componentOf(pasted, 'Message').parent, 'Summary', 'with its names: they were free');
  await stop(from);
  await stop(into);
});
