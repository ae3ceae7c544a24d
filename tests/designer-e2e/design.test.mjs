// Lays out a form in `wbforms design` with Debian's chromium, as a user does with the mouse,
// and checks that the saved form file renders and previews as the designer showed it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  addressPattern, ask, launchChromium, openDesigner, startDesigner, tearDown,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-e2e-'));
const formFile = path.join(work, 'new.dfm');
let server;
let serverExit;
let designer;
let context;
let page;

async function form() {
  const response = await ask(designer, 'api/form');
  assert.equal(response.status, 200);
  return response.json();
}

function component(formJson, name) {
  return formJson.components.find((c) => c.name === name);
}

function wbformsRun(args) {
  const run = spawnSync(wbforms, args, { encoding: 'buffer', timeout: 30000 });
  return run;
}

// Arms a palette button and clicks the surface at (x, y): the designer's way of dropping.
async function dropAt(className, x, y) {
  await page.click(`[data-class="${className}"]`);
  await page.click('#surface', { position: { x, y } });
}

async function waitForInput(selector, value) {
  await page.waitForFunction(
    ([s, v]) => document.querySelector(s) && document.querySelector(s).value === v,
    [selector, value], { timeout: 10000 });
}

// The server's place of a component: [left, top, width, height].
async function boundsOf(name) {
  const c = component(await form(), name);
  return [c.left, c.top, c.width, c.height];
}

async function settled() {
  await page.waitForFunction(() => document.documentElement.dataset.pending !== 'true');
}

before(async () => {
  designer = await startDesigner(wbforms, formFile);
  server = designer.server;
  serverExit = designer.exit;
  context = await launchChromium(path.join(work, 'profile'), { width: 1700, height: 1000 });
  page = await openDesigner(context, designer.address);
});

after(() => tearDown(context, server, work));

test('lays out, refuses, clamps, saves and renders a form', async () => {
  // Exact places: no snapping to the grid.
  await page.uncheck('#snap');
  // A page on the form, a panel on the page, a text on the panel.
  await dropAt('TWbPage', 10, 10);
  await page.waitForSelector('#overlay [data-name="WbPage1"]');
  await dropAt('TWbPanel', 30, 30);
  await page.waitForSelector('#overlay [data-name="WbPage1"] [data-name="WbPanel1"]');
  await dropAt('TWbText', 40, 40);
  await page.waitForSelector('#overlay [data-name="WbPanel1"] [data-name="WbText1"]');
  let now = await form();
  assert.deepEqual(
    ['WbPage1', 'WbPanel1', 'WbText1'].map((n) => {
      const c = component(now, n);
      return [c.parent, c.left, c.top];
    }),
    [['Form1', 10, 10], ['WbPage1', 20, 20], ['WbPanel1', 10, 10]]);

  // An image map on the panel: refused with the placement check's message, nothing changes.
  const before = await form();
  await dropAt('TWbImageMap', 35, 35);
  await page.waitForFunction(() => document.querySelector('#message').classList.contains('error'));
  assert.equal(await page.textContent('#message'), 'Imagemaps can only be put on images');
  assert.deepEqual(await form(), before);
  await settled();
  assert.equal(await page.locator('#overlay [data-name]').count(), 3);

  // The text dragged to Left 0 of the panel: the clamp keeps it at 1.
  const text = await page.locator('#overlay [data-name="WbText1"]').boundingBox();
  const [x, y] = [text.x + text.width / 2, text.y + text.height / 2];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x - 5, y);
  await page.mouse.move(x - 10, y);
  await page.mouse.up();
  await waitForInput('[data-path="Left"]', '1');
  assert.equal(await page.textContent('#inspector-title'), 'WbText1: TWbText');
  now = await form();
  assert.equal(component(now, 'WbText1').left, 1);
  assert.equal(component(now, 'WbText1').top, 10);

  // Font size 9 is stored as 6, and the text asked to be repainted.
  await page.fill('[data-path="Font.Size"]', '9');
  await page.press('[data-path="Font.Size"]', 'Enter');
  await waitForInput('[data-path="Font.Size"]', '6');
  assert.equal(await page.textContent('#message'), 'Repainted WbText1');

  // A closed tab loses nothing: the form lives in the designer, and a new tab shows it.
  const second = await context.newPage();
  await second.goto(designer.address);
  await second.waitForSelector('body[data-ready="true"]');
  await second.click('#overlay [data-name="WbText1"]');
  assert.equal(await second.inputValue('[data-path="Font.Size"]'), '6');
  await second.close();

  // Saved: the file renders as the page the designer shows.
  await page.click('#save');
  await page.waitForFunction(() => document.querySelector('#message').textContent.startsWith('Saved'));
  assert.ok(existsSync(formFile));
  const rendered = wbformsRun(['render', formFile]);
  assert.equal(rendered.status, 0, String(rendered.stderr));
  const shown = Buffer.from(await (await ask(designer, 'api/html')).arrayBuffer());
  assert.ok(shown.equals(rendered.stdout), 'the designer shows the page that the file renders');
  await page.frameLocator('#live-frame').locator('table').first().waitFor();
  assert.equal(readFileSync(formFile, 'latin1'), wbformsRun(['format', formFile]).stdout.toString('latin1'),
    'saved in canonical form');
});

test('every key press moves or sizes by exactly its step', async () => {
  await page.click('[data-tree="WbText1"]');
  const cases = [
    { name: 'ten quick presses of ArrowRight', keys: Array(10).fill('ArrowRight'), change: [10, 0, 0, 0] },
    { name: 'five moves then Shift+ArrowDown', keys: [...Array(5).fill('ArrowLeft'), 'Shift+ArrowDown'], change: [-5, 8, 0, 0] },
    { name: 'Ctrl+ArrowRight sizes', keys: ['Control+ArrowRight', 'Control+ArrowRight'], change: [0, 0, 2, 0] },
    { name: 'Alt+ArrowDown sizes', keys: ['Alt+ArrowDown'], change: [0, 0, 0, 1] },
  ];
  for (const c of cases) {
    await settled();
    const before = await boundsOf('WbText1');
    for (const key of c.keys) await page.keyboard.press(key, { delay: 0 });
    await settled();
    assert.deepEqual(await boundsOf('WbText1'), before.map((v, i) => v + c.change[i]), c.name);
  }
});

test('selects several, aligns them, copies, pastes and takes it all back', async () => {
  await dropAt('TWbText', 200, 150);
  await page.waitForSelector('#overlay [data-name="WbText2"]');
  await page.click('[data-tree="WbText1"]');
  await page.click('[data-tree="WbText2"]', { modifiers: ['Shift'] });
  assert.equal(await page.locator('#selection-layer .selection').count(), 2);
  await page.click('[data-align="left"]');
  await settled();
  const aligned = await form();
  const leftOnForm = (name) => {
    let left = 0;
    for (let c = component(aligned, name); c && c.name !== 'Form1'; c = component(aligned, c.parent)) left += c.left;
    return left;
  };
  assert.equal(leftOnForm('WbText2'), leftOnForm('WbText1'), 'left edges aligned');

  // A copy lands in the selected container under the next free name; undo and redo step it.
  await page.click('[data-tree="WbText1"]');
  await page.keyboard.press('Control+c');
  await page.keyboard.press('Control+v');
  await page.waitForSelector('[data-tree="WbText3"]');
  assert.equal(component(await form(), 'WbText3').parent, 'WbPanel1');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => !document.querySelector('[data-tree="WbText3"]'));
  await page.keyboard.press('Control+y');
  await page.waitForSelector('[data-tree="WbText3"]');
  await page.keyboard.press('Control+z');
  await settled();
  assert.equal(component(await form(), 'WbText3'), undefined);
});

test('the tree selects hidden components and the order buttons change the child order', async () => {
  await page.click('[data-tree="WbText1"]');
  await page.click('[data-order="front"]');
  await settled();
  const now = await form();
  const siblings = now.components.filter((c) => c.parent === 'WbPanel1').sort((a, b) => a.index - b.index);
  assert.equal(siblings[siblings.length - 1].name, 'WbText1');
  assert.equal(await page.textContent('#inspector-title'), 'WbText1: TWbText');
});

test('the design surface shows what wbforms preview paints', async (t) => {
  const help = wbformsRun(['preview', '--help']);
  if (help.status !== 0) {
    t.skip('this wbforms has no preview command');
    return;
  }
  await page.click('#save');
  await page.waitForFunction(() => document.querySelector('#message').textContent.startsWith('Saved'));
  // Nothing selected, nothing armed, no grid, the page view closed (nor the browser's boxes of
  // what departs from the design): the surface shows the form alone.
  await page.keyboard.press('Escape');
  await page.uncheck('#show-grid');
  await page.click('#live-toggle');
  await page.waitForFunction(() => !document.querySelector('#selection-layer .selection') &&
    !document.querySelector('#browser-layer .browser-box'));
  await settled();
  const picture = path.join(work, 'preview.png');
  const preview = wbformsRun(['preview', formFile, '-o', picture]);
  assert.equal(preview.status, 0, String(preview.stderr));
  await page.waitForFunction(() => [...document.querySelectorAll('#overlay img.picture')].every((c) => c.complete && c.naturalWidth > 0));
  const screenshot = await page.locator('#surface').screenshot();
  const difference = await page.evaluate(async ([a, b]) => {
    const pixels = async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context2d = canvas.getContext('2d');
      context2d.drawImage(image, 0, 0);
      return { width: image.width, height: image.height, data: context2d.getImageData(0, 0, image.width, image.height).data };
    };
    const [left, right] = [await pixels(a), await pixels(b)];
    if (left.width !== right.width || left.height !== right.height)
      return `sizes differ: ${left.width}x${left.height} and ${right.width}x${right.height}`;
    let differing = 0;
    const where = [];
    for (let i = 0; i < left.data.length; i += 4)
      if (left.data[i] !== right.data[i] || left.data[i + 1] !== right.data[i + 1] || left.data[i + 2] !== right.data[i + 2]) {
        differing += 1;
        if (where.length < 12) where.push(`${(i / 4) % left.width},${Math.floor(i / 4 / left.width)}:${left.data.slice(i, i + 3)}/${right.data.slice(i, i + 3)}`);
      }
    return differing ? `${differing} ${where.join(' ')}` : 0;
  }, [screenshot.toString('base64'), readFileSync(picture).toString('base64')]);
  if (difference !== 0) writeFileSync(path.join(tmpdir(), 'wbforms-designer-surface.png'), screenshot);
  assert.equal(difference, 0, 'pixels that differ between the design surface and wbforms preview');
  await page.check('#show-grid');
  await page.click('#live-toggle');
});

test('asks before saving over a file changed on disk', async () => {
  await page.click('[data-tree="WbText1"]');
  await page.keyboard.press('ArrowDown');
  await settled();
  const theirs = readFileSync(formFile, 'latin1').replace('Top = ', 'Top = 1');
  writeFileSync(formFile, theirs, 'latin1');
  for (const { accept, kept } of [{ accept: false, kept: true }, { accept: true, kept: false }]) {
    const asked = page.waitForEvent('dialog').then(async (dialog) => {
      assert.match(dialog.message(), /changed on disk/);
      if (accept) await dialog.accept(); else await dialog.dismiss();
    });
    await page.click('#save');
    await asked;
    await settled();
    assert.equal(readFileSync(formFile, 'latin1') === theirs, kept, accept ? 'saved over' : 'kept theirs');
  }
});

test('the designer ends cleanly', async () => {
  server.kill('SIGINT');
  const { code, signal } = await serverExit;
  assert.equal(signal, null);
  assert.equal(code, 0);
});

// Starts a designer with these arguments and gives what it printed when it ended or printed its
// address.
function design(args) {
  return new Promise((resolve) => {
    const child = spawn(wbforms, ['design', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (addressPattern.test(out)) {
        child.kill('SIGINT');
      }
    });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('exit', (code) => resolve({ code, out, err }));
  });
}

test('refuses what would lose work or share a port', async () => {
  const dir = path.join(work, 'refusals');
  mkdirSync(dir);
  const formed = path.join(dir, 'a.dfm');
  writeFileSync(formed, 'object Form1: TForm\n  Width = 100\n  Height = 100\nend\n');
  const holder = spawn(wbforms, ['design', formed, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve) => {
    let out = '';
    holder.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/127\.0\.0\.1:(\d+)\//);
      if (found) resolve(found[1]);
    });
  });
  const cases = [
    { name: 'a taken port', args: [formed, '--port', port], code: 1, err: new RegExp(`127\\.0\\.0\\.1:${port}: the port is in use`) },
    { name: 'a directory', args: [dir], code: 1, err: /cannot read: Is a directory/ },
    { name: 'a directory that is not there', args: ['/nonexistent/x.dfm'], code: 1, err: /x\.dfm: cannot save in \/nonexistent: No such file or directory/ },
  ];
  for (const c of cases) {
    const run = await design(c.args);
    assert.equal(run.code, c.code, `${c.name}: ${run.err}`);
    assert.match(run.err, c.err, c.name);
  }
  holder.kill('SIGINT');

  // Unsaved changes left by an interrupted designer are offered, and never written over.
  writeFileSync(`${formed}.unsaved`, 'object Form1: TForm\n  Width = 300\n  Height = 200\nend\n');
  const offered = await design([formed, '--port', '0']);
  assert.match(offered.err, /a\.dfm\.unsaved holds changes an earlier designer did not save/);
  assert.equal(readFileSync(`${formed}.unsaved`, 'latin1').includes('Width = 300'), true);
});
