// Editing the example order form in `wbforms design`, in Debian's chromium, as a user does with
// the mouse and the keyboard: cut and paste keep names, a drag inside a container selects
// among its children, a group moves as one on the form's grid, the inspector edits several
// components at once, sizes the surface cannot show and texts beyond Latin-1 are refused with
// a way out, and a dropped component is fitted for the browser.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import {
  componentOf, formOf, orderFormSession, propertyOf, settled, until,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

let designer;
let context;
let page;
const session = orderFormSession(wbforms, 'editing');
before(async () => ({ designer, context, page } = await session.open()));

async function selectInTree(names) {
  await page.click(`[data-tree="${names[0]}"]`);
  for (const name of names.slice(1)) await page.click(`[data-tree="${name}"]`, { modifiers: ['Shift'] });
}

async function selection() {
  return page.evaluate(async () => (await import('/selection.js')).selected());
}

async function parentOf(name) {
  const component = componentOf(await formOf(designer), name);
  return component ? component.parent : undefined;
}

// The component's corner on the form, as the designer holds it.
async function cornerOf(name) {
  const form = await formOf(designer);
  let left = 0;
  let top = 0;
  for (let c = componentOf(form, name); c && c.name !== form.form; c = componentOf(form, c.parent)) {
    left += c.left;
    top += c.top;
  }
  return { left, top };
}

async function drag(from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 3 });
  await page.mouse.move(to.x, to.y, { steps: 3 });
  await page.mouse.up();
  await settled(page);
}

async function message() {
  await settled(page);
  return { text: await page.textContent('#message'), error: await page.evaluate(() => document.querySelector('#message').classList.contains('error')) };
}

async function setField(path, value) {
  await page.fill(`[data-path="${path}"]`, value);
  await page.press(`[data-path="${path}"]`, 'Enter');
  await settled(page);
}

test('a cut component keeps its name wherever it is pasted; a copy gets a new one', async () => {
  const cases = [
    { name: 'a text cut and pasted into its panel', cut: ['Message'], into: 'Summary', parents: { Message: 'Summary' } },
    { name: 'an image cut with its maps, pasted into another panel', cut: ['Logo'], into: 'Body', parents: { Logo: 'Body', HomeArea: 'Logo', HelpArea: 'Logo' } },
    { name: 'two texts cut at once', cut: ['Help', 'TotalText'], into: 'Summary', parents: { Help: 'Summary', TotalText: 'Summary' } },
    { name: 'a copy', copy: ['Footer'], into: 'OrderPage', parents: { Footer: 'OrderPage', WbText1: 'OrderPage' } },
  ];
  for (const c of cases) {
    await selectInTree(c.cut || c.copy);
    await page.keyboard.press(c.cut ? 'Control+x' : 'Control+c');
    await settled(page);
    await page.click(`[data-tree="${c.into}"]`);
    await page.keyboard.press('Control+v');
    await page.waitForFunction((names) => names.every((n) => document.querySelector(`#overlay [data-name="${n}"]`)),
      Object.keys(c.parents));
    await settled(page);
    for (const [name, parent] of Object.entries(c.parents)) assert.equal(await parentOf(name), parent, `${c.name}: ${name}`);
  }
});

// A point inside the container's box where nothing else lies.
function emptyPointOf(name) {
  return page.evaluate((container) => {
    const box = document.querySelector(`#overlay [data-name="${container}"]`).getBoundingClientRect();
    for (let y = box.bottom - 6; y > box.top + 4; y -= 5)
      for (let x = box.right - 6; x > box.left + 4; x -= 5) {
        const top = document.elementFromPoint(x, y);
        if (top && top.closest('#overlay [data-name]') && top.closest('#overlay [data-name]').dataset.name === container) return { x, y };
      }
    return null;
  }, name);
}

test('a drag on the empty part of a page, panel or input form selects among its children; its grip moves it', async () => {
  for (const container of ['OrderPage', 'Body', 'Order']) {
    await page.keyboard.press('Escape');
    const before = await cornerOf(container);
    const from = await emptyPointOf(container);
    assert.ok(from, `${container} has an empty part`);
    const box = await page.locator(`#overlay [data-name="${container}"]`).boundingBox();
    await drag(from, { x: box.x + 2, y: box.y + 2 });
    const picked = await selection();
    const children = (await formOf(designer)).components.filter((c) => c.parent === container).map((c) => c.name);
    assert.ok(picked.length > 0, `${container}: a rubber band caught something`);
    assert.ok(picked.every((name) => children.includes(name)), `${container}: only its children (${picked})`);
    assert.deepEqual(await cornerOf(container), before, `${container} stayed`);
  }
  // The grip over a selected container's corner moves it.
  await page.click('[data-tree="Order"]');
  const before = await cornerOf('Order');
  const grip = await page.locator('[data-grip="Order"]').boundingBox();
  await drag({ x: grip.x + 5, y: grip.y + 5 }, { x: grip.x + 21, y: grip.y + 13 });
  const onGrid = (value) => Math.round(value / 8) * 8;
  assert.deepEqual(await cornerOf('Order'), { left: onGrid(before.left + 16), top: onGrid(before.top + 8) });
  await page.keyboard.press('Control+z');
  await settled(page);
  assert.deepEqual(await cornerOf('Order'), before);
});

test('a group moves as one on the form grid, and a drop lands on the same grid', async () => {
  // Three labels of the order form, with the snap on (an 8-pixel grid).
  const labels = ['NameLabel', 'VoucherLabel', 'QuantityLabel'];
  const before = await Promise.all(labels.map(cornerOf));
  await selectInTree(labels);
  const box = await page.locator('#overlay [data-name="NameLabel"]').boundingBox();
  await drag({ x: box.x + 5, y: box.y + 5 }, { x: box.x + 5 + 21, y: box.y + 5 + 5 });
  const after = await Promise.all(labels.map(cornerOf));
  assert.equal(after[0].left % 8, 0, 'the first snaps to the grid');
  assert.equal(after[0].top % 8, 0);
  for (let i = 1; i < labels.length; i += 1)
    assert.deepEqual([after[i].left - after[0].left, after[i].top - after[0].top],
      [before[i].left - before[0].left, before[i].top - before[0].top], `${labels[i]} keeps its distance`);
  await page.keyboard.press('Control+z');
  await settled(page);

  // Dropped inside the Summary panel, which does not lie on the grid itself.
  const summary = await cornerOf('Summary');
  assert.notEqual(summary.left % 8, 0, 'the panel is off the grid');
  const point = await emptyPointOf('Summary');
  await page.click('[data-class="TWbText"]');
  await page.mouse.click(point.x, point.y);
  await until(page, async () => (await import('/selection.js')).selected().length === 1);
  await settled(page);
  const [made] = await selection();
  assert.equal(await parentOf(made), 'Summary');
  const corner = await cornerOf(made);
  assert.deepEqual([corner.left % 8, corner.top % 8], [0, 0], 'on the form grid');
  await page.keyboard.press('Control+z');
  await settled(page);
});

test('the inspector edits what several components share, as one step', async () => {
  const fields = ['Name', 'Voucher', 'Quantity'];
  await selectInTree(fields);
  assert.equal(await page.textContent('#inspector-title'), '3 components: what they all have');
  assert.equal(await page.locator('[data-path="Size"]').count(), 1, 'text fields share Size');
  assert.equal(await page.inputValue('[data-path="Width"]'), '', 'their widths differ');
  const widths = (await formOf(designer)).components.filter((c) => fields.includes(c.name)).map((c) => c.width);
  await setField('Width', '150');
  let form = await formOf(designer);
  assert.deepEqual(fields.map((name) => componentOf(form, name).width), [150, 150, 150]);
  await page.locator('[data-path="Width"]').blur();
  await page.keyboard.press('Control+z');
  await settled(page);
  form = await formOf(designer);
  assert.deepEqual(fields.map((name) => componentOf(form, name).width), widths, 'one step takes all back');
  // With a label among them, what only text fields have is not shown.
  await selectInTree(['NameLabel', 'Name']);
  assert.equal(await page.locator('[data-path="Size"]').count(), 0);
  assert.equal(await page.locator('[data-path="Width"]').count(), 1);
});

test('a size the surface cannot show is refused naming it, and the message goes once a change succeeds', async () => {
  await page.click('[data-tree="Name"]');
  const width = componentOf(await formOf(designer), 'Name').width;
  const cases = [
    { path: 'Width', value: '-5', message: 'Name: Width: -5 is not a size the designer can show (1 to 8192 pixels)' },
    { path: 'Height', value: '0', message: 'Name: Height: 0 is not a size the designer can show (1 to 8192 pixels)' },
    { path: 'Width', value: '9000', message: 'Name: Width: 9000 is not a size the designer can show (1 to 8192 pixels)' },
  ];
  for (const c of cases) {
    await setField(c.path, c.value);
    assert.deepEqual(await message(), { text: c.message, error: true }, `${c.path} ${c.value}`);
    assert.equal(componentOf(await formOf(designer), 'Name').width, width);
    assert.ok((await page.locator('#overlay [data-name="Name"]').boundingBox()).width > 0, 'it still shows');
  }
  await setField('Top', '12');
  assert.equal((await message()).error, false, 'the refusal no longer stands');

  // A colour without a name shows as the host's designers show it.
  await page.click('[data-tree="Title"]');
  await setField('Font.Color', '33023');
  await page.waitForFunction(() => document.querySelector('[data-path="Font.Color"]').value === '$000080FF');
  await page.keyboard.press('Control+z');
  await settled(page);
});

test('typed text beyond Latin-1 stays in its field, is named, and can be written as references', async () => {
  await page.click('[data-tree="Title"]');
  const typed = 'It\u2019s \u201cquoted\u201d \u2013 yes';
  await page.fill('[data-path="Text"]', typed);
  await page.click('#inspector-title');  // leaves the field: the lines are sent
  const refused = await message();
  assert.equal(refused.error, true);
  assert.equal(refused.text.split(' Write it as')[0],
    'Title: Text: \u2019 (U+2019) is not a Latin-1 character, and a form file holds Latin-1 texts only');
  assert.equal(await page.inputValue('[data-path="Text"]'), typed, 'the typed text is kept');
  await page.click('#message .way-out');
  await settled(page);
  const text = propertyOf(componentOf(await formOf(designer), 'Title'), 'Text').value;
  assert.deepEqual(text, ['It&#8217;s &#8220;quoted&#8221; &#8211; yes']);
  assert.equal((await message()).error, false);
  // The browser shows the characters themselves.
  await page.frameLocator('#live-frame').getByText('It\u2019s \u201cquoted\u201d \u2013 yes').waitFor({ timeout: 20000 });
});

test('a dropped component is fitted for the browser as part of its drop', async () => {
  const point = await emptyPointOf('Order');
  await page.click('[data-class="TWbTextInputField"]');
  await page.mouse.click(point.x, point.y);
  await until(page, async () => (await import('/selection.js')).selected().length === 1);
  const [made] = await selection();
  // Fitted: once the browser has measured the page with it, it is not too large for its box
  // (the field may still sit where its neighbours' cells put it).
  await until(page, async (name) => {
    const { form } = await import('/state.js');
    const list = document.querySelector('#departures');
    const entry = document.querySelector(`#departures-list li[data-name="${name}"]`);
    return form.state.undo === `Drop ${name}` && document.documentElement.dataset.pending !== 'true' &&
      list.dataset.version === String(form.state.version) && !list.classList.contains('stale') &&
      (!entry || !entry.classList.contains('cause'));
  }, made, 30000);
  // The palette's field is Size 15 in a 120-pixel box, which chromium draws 145 pixels wide: the
  // fit takes the largest Size that fits.
  const field = componentOf(await formOf(designer), made);
  assert.ok(propertyOf(field, 'Size').value < 15, `Size ${propertyOf(field, 'Size').value}`);
  assert.equal(await page.evaluate(async () => (await import('/state.js')).form.state.undo), `Drop ${made}`);
  await page.keyboard.press('Control+z');
  await settled(page);
  assert.equal(componentOf(await formOf(designer), made), undefined, 'one step takes the drop and its fit back');
});

// The page takes in the server's answers once no change waits; what a change made is selected
// after that, also when the user's next key press was already on its way behind it.
test('a drop is selected even when a key press waits behind it', async () => {
  await selectInTree(['Footer']);
  const before = await cornerOf('Footer');
  const names = new Set((await formOf(designer)).components.map((c) => c.name));
  const point = await emptyPointOf('Order');
  // The drop's answer comes late, as from a busy server, so the arrow key's move waits for it.
  await page.route('**/api/create', async (route) => {
    const answer = await route.fetch();
    await new Promise((resolve) => { setTimeout(resolve, 500); });
    await route.fulfill({ response: answer });
  });
  try {
    await page.click('[data-class="TWbText"]');
    await page.mouse.click(point.x, point.y);
    await page.keyboard.press('ArrowRight');
    await settled(page);
  } finally {
    await page.unroute('**/api/create');
  }
  const [made] = (await formOf(designer)).components.map((c) => c.name).filter((n) => !names.has(n));
  assert.ok(made, 'the drop made a component');
  assert.deepEqual(await cornerOf('Footer'), { left: before.left + 1, top: before.top }, 'the key moved Footer');
  assert.deepEqual(await selection(), [made]);
  assert.equal(await page.locator('#selection-layer .selection').count(), 1);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await settled(page);
  assert.equal(componentOf(await formOf(designer), made), undefined);
});
