// Several pages (tabs) on one designer, in Debian's chromium: every tab follows what the others
// change within a second and says so; each tab takes back its own steps; a tab that had not yet
// heard of another's change cannot overwrite it; another designer or program saving the file
// shows in every tab, which can read it again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ask, componentOf, formOf, launchChromium, settled, startDesigner, tearDown, until, writeOrderForm,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-pages-'));
let file;
let designer;
let context;
let first;
let second;

async function open() {
  const page = await context.newPage();
  await page.goto(designer.address);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

before(async () => {
  file = writeOrderForm(wbforms, work);
  designer = await startDesigner(wbforms, file);
  context = await launchChromium(path.join(work, 'profile'), { width: 1400, height: 900 });
  first = await open();
  second = await open();
});

after(() => tearDown(context, designer && designer.server, work));

// The component as a page holds it, or null when the page has no such component.
function shown(page, name) {
  return page.evaluate(async (n) => {
    const { get } = await import('/state.js');
    const c = get(n);
    return c ? [c.parent, c.left, c.top, c.width, c.height] : null;
  }, name);
}

async function held(name) {
  const c = componentOf(await formOf(designer), name);
  return c ? [c.parent, c.left, c.top, c.width, c.height] : null;
}

async function message(page) {
  await settled(page);
  return page.textContent('#message');
}

async function setField(page, name, property, value) {
  await page.click(`[data-tree="${name}"]`);
  await page.fill(`[data-path="${property}"]`, value);
  await page.press(`[data-path="${property}"]`, 'Enter');
  await settled(page);
  await page.locator(`[data-path="${property}"]`).blur().catch(() => {});
}

test('every tab shows what another tab changed within a second, and says so', async () => {
  const cases = [
    { name: 'a resize', change: () => setField(first, 'Name', 'Width', '180'), names: ['Name'], said: 'Name' },
    { name: 'a rename', change: () => setField(first, 'Voucher', 'Name', 'Coupon'), names: ['Coupon', 'Voucher'], said: 'Coupon' },
    { name: 'a deletion', change: async () => { await first.click('[data-tree="Footer"]'); await first.keyboard.press('Delete'); await settled(first); }, names: ['Footer'], said: 'Footer' },
    { name: 'a move into another container', change: async () => {
      await first.click('[data-tree="Gift"]');
      await first.evaluate(async () => (await import('/connection.js')).send('/api/parent', { name: 'Gift', parent: 'Summary', left: 8, top: 8 }));
      await settled(first);
    }, names: ['Gift'], said: 'Gift' },
  ];
  for (const c of cases) {
    await first.bringToFront();
    await c.change();
    const changedAt = Date.now();
    const expected = await Promise.all(c.names.map(held));
    await until(second, async ([names, want]) => {
      const { get } = await import('/state.js');
      return names.every((n, i) => {
        const component = get(n);
        const now = component ? [component.parent, component.left, component.top, component.width, component.height] : null;
        return JSON.stringify(now) === JSON.stringify(want[i]);
      });
    }, [c.names, expected], 1000);
    assert.ok(Date.now() - changedAt < 1000, `${c.name}: within a second`);
    await settled(second);
    assert.match(await second.textContent('#message'), new RegExp(`Changed in another page: .*${c.said}`), c.name);
    // The surface and the tree show it too.
    assert.equal(await second.locator(`#overlay [data-name="${c.said}"]`).count(), (await held(c.said)) ? 1 : 0);
  }
});

test('each tab takes back its own steps, and its Undo button says which', async () => {
  await first.bringToFront();
  await setField(first, 'Title', 'Name', 'Heading');
  await second.bringToFront();
  await second.click('[data-tree="Send"]');
  await second.keyboard.press('ArrowDown');
  await settled(second);
  assert.equal(await second.getAttribute('#undo', 'title'), 'Undo: Move Send (Ctrl+Z)');
  assert.equal(await first.getAttribute('#undo', 'title'), 'Undo: Rename Title to Heading (Ctrl+Z)');
  const sent = await held('Send');
  await second.keyboard.press('Control+z');
  await settled(second);
  assert.equal((await held('Send'))[2], sent[2] - 1, 'its own move is taken back');
  assert.notEqual(await held('Heading'), null, 'the other tab\'s rename stands');
  // The first tab's rename, once the second tab changed the same component, cannot be taken back.
  await second.click('[data-tree="Heading"]');
  await second.keyboard.press('ArrowRight');
  await settled(second);
  await first.bringToFront();
  // Once the first tab has heard of it (it says so within a second), its undo is refused.
  await until(first, () => /^Changed in another page: .*Heading/.test(document.querySelector('#message').textContent));
  await first.keyboard.press('Control+z');
  assert.match(await message(first), /^"Rename Title to Heading" cannot be taken back: Heading was changed since, in another page/);
  assert.notEqual(await held('Heading'), null);
});

test("a tab that had not heard of another tab's change cannot overwrite it", async () => {
  await first.bringToFront();
  await setField(first, 'Quantity', 'Width', '90');
  const widened = await held('Quantity');
  await second.bringToFront();
  // A change made on a view of the form from before the first tab's: its width of Quantity is
  // older.
  const answer = await second.evaluate(async () => {
    const { api } = await import('/connection.js');
    try {
      await api('/api/bounds', { name: 'Quantity', left: 1, top: 1, width: 60, height: 25, base: 1 });
      return 'changed';
    } catch (error) {
      return `${error.status} ${error.message}`;
    }
  });
  assert.match(answer, /^409 Quantity was changed in another page since this page last heard of the form/);
  assert.deepEqual(await held('Quantity'), widened);
});

test('another designer saving the file shows in every tab, and a tab reads it again', async () => {
  const theirs = readFileSync(file, 'latin1').replace(/(object Help: TWbText\s+Left = )\d+/, '$1 3');
  writeFileSync(file, theirs.replace('Questions? Ask us', 'Ask us anything'), 'latin1');
  for (const page of [first, second])
    await page.waitForSelector('#disk:not([hidden])', { timeout: 3000 });
  assert.match(await first.textContent('#disk'), /order\.dfm changed on disk: another designer or program saved it/);
  await first.bringToFront();
  await first.click('#disk-reload');
  await settled(first);
  const help = componentOf(await formOf(designer), 'Help');
  assert.equal(help.left, 3);
  assert.equal((await (await ask(designer, 'api/form')).json()).state.modified, false, 'the form is the file');
  for (const page of [first, second]) await page.waitForSelector('#disk', { state: 'hidden', timeout: 3000 });
  await until(second, async () => (await import('/state.js')).get('Help').left === 3, null, 3000);
  // Undo brings the form of before back.
  await first.keyboard.press('Control+z');
  await settled(first);
  assert.notEqual(componentOf(await formOf(designer), 'Help').left, 3);
});
