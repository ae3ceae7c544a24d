// Two pages on one designer, in Debian's chromium: a page that has not seen another page's
// change cannot overwrite it, by a move that sends the size it last saw nor by undo; it is told
// and shows the form as it is. A change of what the other page left alone goes through and
// brings along what the page missed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ask, launchChromium, startDesigner, tearDown } from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-pages-'));
const formFile = path.join(work, 'shared.dfm');
let designer;
let context;
let first;
let second;

function text(name, left, top) {
  return [`    object ${name}: TWbText`, `      Left = ${left}`, `      Top = ${top}`,
    '      Width = 100', '      Height = 20', '    end'];
}

async function open() {
  const page = await context.newPage();
  await page.goto(designer.address);
  await page.waitForSelector('body[data-ready="true"]');
  await page.uncheck('#snap');
  return page;
}

async function settled(page) {
  await page.waitForFunction(() => document.documentElement.dataset.pending !== 'true');
}

async function bounds(name) {
  const form = await (await ask(designer, 'api/form')).json();
  const c = form.components.find((each) => each.name === name);
  return [c.left, c.top, c.width, c.height];
}

// The component as a page holds it.
function shown(page, name) {
  return page.evaluate(async (n) => {
    const { get } = await import('/state.js');
    const c = get(n);
    return [c.left, c.top, c.width, c.height];
  }, name);
}

async function message(page) {
  await settled(page);
  return page.textContent('#message');
}

before(async () => {
  writeFileSync(formFile, ['object Form1: TForm', '  Width = 400', '  Height = 300',
    '  object WbPage1: TWbPage', '    Left = 0', '    Top = 0', '    Width = 380', '    Height = 280',
    ...text('WbText1', 10, 10), ...text('WbText2', 10, 100), '  end', 'end', ''].join('\n'));
  designer = await startDesigner(wbforms, formFile);
  context = await launchChromium(path.join(work, 'profile'), { width: 1400, height: 900 });
  first = await open();
  second = await open();
});

after(() => tearDown(context, designer && designer.server, work));

test("a page that has not seen another page's change cannot overwrite it", async () => {
  // The first page widens WbText1; the second still shows it 100 pixels wide.
  await first.bringToFront();
  await first.click('[data-tree="WbText1"]');
  await first.fill('[data-path="Width"]', '200');
  await first.press('[data-path="Width"]', 'Enter');
  await settled(first);
  assert.deepEqual(await bounds('WbText1'), [10, 10, 200, 20]);

  // The second drags it: its move would send the width it saw.
  await second.bringToFront();
  const box = await second.locator('#overlay [data-name="WbText1"]').boundingBox();
  assert.equal(Math.round(box.width), 100);
  const [x, y] = [box.x + 20, box.y + 10];
  await second.mouse.move(x, y);
  await second.mouse.down();
  await second.mouse.move(x + 15, y + 5);
  await second.mouse.move(x + 30, y + 10);
  await second.mouse.up();
  assert.match(await message(second), /^WbText1 was changed in another page since this page last heard of the form/);
  assert.equal(await second.getAttribute('#message', 'class'), 'error');
  assert.deepEqual(await bounds('WbText1'), [10, 10, 200, 20], 'the first page\'s change stands');
  assert.deepEqual(await shown(second, 'WbText1'), [10, 10, 200, 20], 'it shows the form as it is');

  // Nor can it undo the first page's step unseen.
  await first.bringToFront();
  await first.click('[data-tree="WbText1"]');
  await first.keyboard.press('ArrowDown');
  await settled(first);
  await second.bringToFront();
  await second.keyboard.press('Control+z');
  assert.match(await message(second), /^WbText1 was changed in another page/);
  assert.deepEqual(await bounds('WbText1'), [10, 11, 200, 20], 'the step is not taken back');
});

test('a change of what the other page left alone goes through and brings what was missed',
  async () => {
    await first.bringToFront();
    await first.keyboard.press('ArrowRight');
    await settled(first);
    await second.bringToFront();
    await second.click('[data-tree="WbText2"]');
    await second.keyboard.press('ArrowDown');
    assert.equal(await message(second), 'Changed in another page: WbText1');
    assert.deepEqual(await bounds('WbText2'), [10, 101, 100, 20]);
    assert.deepEqual(await shown(second, 'WbText1'), await bounds('WbText1'),
      'the second page shows the first page\'s move');
  });
