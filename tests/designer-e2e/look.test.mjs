// What the designer's page shows and how it answers, in Debian's chromium, on the example order
// form: the palette names its buttons, Esc closes the help, the zoom box shows every level, the
// page view narrows with the window and is shown again only once the user pauses, the list of
// departures says when it describes an older page, the tree never scrolls sideways, the
// right-click menu acts on the selection, and a refused paste names what and where.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import {
  componentOf, formOf, orderFormSession, settled, until,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

let designer;
let context;
let page;
const session = orderFormSession(wbforms, 'look');
before(async () => ({ designer, context, page } = await session.open()));

// The live page as measured: the form's version is judged.
async function measured() {
  await until(page, async () => {
    const { form } = await import('/state.js');
    const list = document.querySelector('#departures');
    return document.documentElement.dataset.pending !== 'true' && list.dataset.version === String(form.state.version) &&
      !list.classList.contains('stale');
  }, null, 30000);
}

test('the palette says under each bitmap what it drops', async () => {
  const captions = await page.$$eval('#palette-buttons .tool', (tools) => tools.map((tool) => [tool.dataset.class, tool.querySelector('.tool-caption').innerText.replace(/\n/g, ' ')]));
  const byClass = Object.fromEntries(captions);
  assert.equal(byClass.TWbText, 'Text');
  assert.equal(byClass.TWbPanel, 'Panel');
  assert.equal(byClass.TWbTextInputField.replace(/[\s\u200b]/g, ''), 'TextInputField');
  for (const [className, caption] of captions) {
    const box = await page.locator(`.tool[data-class="${className}"] .tool-caption`).boundingBox();
    assert.ok(box.width > 0 && box.height > 0, `${className}: "${caption}" shows`);
  }
});

test('F1 shows the help and Esc closes it; the zoom box shows every zoom level', async () => {
  await page.click('#workspace', { position: { x: 5, y: 5 } });
  await page.keyboard.press('F1');
  assert.equal(await page.isVisible('#help'), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#help'), false);

  const levels = [];
  for (const key of ['Control+=', 'Control+=', 'Control+-', 'Control+-', 'Control+-', 'Control+0']) {
    await page.keyboard.press(key);
    levels.push(await page.$eval('#zoom', (select) => select.selectedOptions[0].textContent));
  }
  assert.deepEqual(levels, ['125%', '150%', '125%', '100%', '90%', '100%']);
});

test('the page view narrows with the window, leaving the surface room', async () => {
  const widths = [];
  for (const width of [1600, 1100, 900]) {
    await page.setViewportSize({ width, height: 1000 });
    const live = await page.locator('#live').boundingBox();
    const workspace = await page.locator('#workspace').boundingBox();
    widths.push(Math.round(live.width));
    assert.ok(live.x + live.width <= width + 1, `${width}: the page view stays in the window`);
    assert.ok(workspace.width >= 300, `${width}: the surface keeps ${workspace.width} pixels`);
  }
  assert.ok(widths[2] < widths[0], `narrower: ${widths}`);
  await page.setViewportSize({ width: 1600, height: 1000 });
});

test('the page view shows the page again once the user pauses, and says until then that it is older', async () => {
  await measured();
  let loads = 0;
  const counting = (request) => { if (request.url().includes('/live.html')) loads += 1; };
  page.on('request', counting);
  await page.click('[data-tree="Send"]');
  for (let press = 0; press < 8; press += 1) {
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(60);
    assert.match(await page.textContent('#departures-summary'), /before the last change/);
  }
  await measured();
  page.off('request', counting);
  assert.equal(loads, 1, 'one page for eight key presses');
  assert.doesNotMatch(await page.textContent('#departures-summary'), /before the last change/);
});

test('the tree never scrolls sideways, whatever it selects', async () => {
  await page.setViewportSize({ width: 1600, height: 600 });
  for (const name of ['TotalText', 'HelpArea', 'Express', 'OrderForm']) {
    await page.evaluate(async (n) => (await import('/selection.js')).select([n]), name);
    assert.equal(await page.$eval('#tree-pane', (pane) => pane.scrollLeft), 0, name);
    const label = page.locator(`[data-tree="${name}"]`);
    const box = await label.boundingBox();
    const pane = await page.locator('#tree-pane').boundingBox();
    assert.ok(box.y >= pane.y && box.y + box.height <= pane.y + pane.height, `${name} is in sight`);
  }
  await page.setViewportSize({ width: 1600, height: 1000 });
});

test("the right-click menu acts on the selection, and a refused paste names what and where", async () => {
  const send = await page.locator('#overlay [data-name="Send"]').boundingBox();
  await page.mouse.click(send.x + 5, send.y + 5, { button: 'right' });
  await page.waitForSelector('#menu:not([hidden])');
  const entries = await page.$$eval('#menu button', (buttons) => buttons.map((b) => [b.dataset.menu, b.disabled]));
  assert.deepEqual(entries.filter(([, disabled]) => !disabled).map(([label]) => label).slice(0, 5),
    ['Cut', 'Copy', 'Paste', 'Duplicate', 'Delete']);
  await page.click('#menu button[data-menu="Duplicate"]');
  await until(page, async () => (await import('/selection.js')).selected()[0] === 'WbSubmitButton1');
  await settled(page);
  assert.equal(componentOf(await formOf(designer), 'WbSubmitButton1').parent, 'Order');
  await page.keyboard.press('Delete');
  await settled(page);

  // An image map copied and pasted into a panel, which takes no image maps.
  await page.click('[data-tree="HomeArea"]');
  await page.keyboard.press('Control+c');
  await settled(page);
  await page.click('[data-tree="Summary"]');
  await page.keyboard.press('Control+v');
  await settled(page);
  assert.equal(await page.textContent('#message'),
    'Cannot paste WbImageMap1 into Summary: Imagemaps can only be put on images');
  assert.equal(componentOf(await formOf(designer), 'WbImageMap1'), undefined);
});
