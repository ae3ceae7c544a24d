// The designer measures its live page in Debian's chromium: on the order form with its Name
// field made wider than its box (Size 25 in 200 pixels), the field is marked on the surface and
// listed with the figures `wbforms check` gives; a fit makes them agree, undo brings it back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ask, launchChromium, openDesigner, startDesigner, tearDown } from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');
const examples = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../examples');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-check-'));
const formFile = path.join(work, 'order.dfm');
let server;
let context;
let page;

// The example form, but for the Name field's Size.
function writeForm() {
  const text = readFileSync(path.join(examples, 'order.dfm'), 'latin1');
  const wider = text.replace(/(object Name: TWbTextInputField[\s\S]*?Size = )21/, '$125');
  assert.notEqual(wider, text);
  writeFileSync(formFile, wider, 'latin1');
  const logo = path.resolve(path.dirname(wbforms), '../examples/images/logo.gif');
  if (existsSync(logo)) {
    mkdirSync(path.join(work, 'images'));
    copyFileSync(logo, path.join(work, 'images', 'logo.gif'));
  }
}

async function sizeOfName(designer) {
  const form = await (await ask(designer, 'api/form')).json();
  const name = form.components.find((c) => c.name === 'Name');
  return name.properties.find((p) => p.name === 'Size').value;
}

// The list once the page of the form's current version is judged.
async function judged(count) {
  await page.waitForFunction(
    (n) => document.documentElement.dataset.pending !== 'true' &&
      document.querySelector('#departures').dataset.count === String(n) &&
      !document.querySelector('#browser-layer').classList.contains('stale'),
    count, { timeout: 20000 });
}

async function departingCount() {
  return Number(await page.getAttribute('#departures', 'data-count'));
}

let designer;
before(async () => {
  writeForm();
  designer = await startDesigner(wbforms, formFile);
  server = designer.server;
  context = await launchChromium(path.join(work, 'profile'), { width: 1600, height: 1000 });
  page = await openDesigner(context, designer.address);
});

after(() => tearDown(context, server, work));

test('marks and lists a field the browser shows wider, fits it, and undo brings it back', async () => {
  const name = '#departures-list li[data-name="Name"]';
  await page.waitForSelector(name, { timeout: 20000 });
  await page.waitForSelector('#browser-layer [data-departs="Name"]');
  assert.match(await page.textContent(`${name} .departure`),
    /^Name: 225 x 21 in a 200 x 25 box, 25 px too wide; cell 225 x 25 at 128\.5,100/);
  const before = await departingCount();
  assert.ok(before > 1, 'the wider column moves the field\'s neighbours too');

  // The browser's box over the design box: as wide as the browser makes the field, and where
  // the widened column puts it, 11.5 pixels left of its designed place.
  const mark = await page.locator('#browser-layer [data-departs="Name"]').boundingBox();
  const designed = await page.locator('#overlay [data-name="Name"]').boundingBox();
  assert.equal(Math.round(mark.width), 225);
  assert.equal(Math.round(designed.width), 200);
  assert.equal(Math.round((designed.x - mark.x) * 2), 23);

  await page.click(`${name} .departure`);
  await page.waitForSelector('.selection[data-frame="Name"]');

  await page.click(`${name} button`);
  await judged(0);
  assert.equal(await page.locator('#browser-layer [data-departs]').count(), 0);
  const fitted = await sizeOfName(designer);
  assert.ok(fitted < 25, `Size ${fitted}`);
  assert.match(await page.textContent('#fit-report'), new RegExp(`^Name: Size 25 -> ${fitted}$`));

  // One step of undo takes the fit back, and redo makes it again.
  await page.click('#undo');
  await judged(before);
  assert.equal(await sizeOfName(designer), 25);
  await page.waitForSelector('#browser-layer [data-departs="Name"]');
  await page.click('#redo');
  await judged(0);
  assert.equal(await sizeOfName(designer), fitted);

  // Fitting all is one step too.
  await page.click('#undo');
  await judged(before);
  await page.click('#fit-all');
  await judged(0);
  await page.waitForFunction(() => /agrees with its design/.test(document.querySelector('#fit-report').textContent));
  assert.equal(await sizeOfName(designer), fitted);
  await page.click('#undo');
  await judged(before);
  assert.equal(await sizeOfName(designer), 25);
});

// A second page is not what the view shows: the list says so, and which page it shows.
test('says which page the view shows when the form holds two', async () => {
  const created = await ask(designer, 'api/create', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ class: 'TWbPage', parent: 'OrderForm', left: 8, top: 8 }),
  });
  assert.equal(created.status, 200, await created.text());
  const note = page.locator('#departures-list li.note', { hasText: 'the form holds 2 pages' });
  await note.waitFor({ timeout: 20000 });
  assert.match(await note.textContent(),
    /^the form holds 2 pages, OrderPage and \w+; the view shows the first, OrderPage, as every command uses it$/);
  await note.scrollIntoViewIfNeeded();
  await page.screenshot({ path: path.join(tmpdir(), 'wbforms-designer-two-pages.png') });
});
