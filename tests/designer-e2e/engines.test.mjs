// The designer checks its form in every browser engine installed beside it, and edits a UTF-8
// page's text without loss. On the order form with its Name field made wider than its box, the
// check in all engines marks and lists the field per engine while the designer keeps answering;
// Fit all then fits for all of them as one step of undo. A UTF-8 page in three scripts is
// shown, edited in the inspector and saved byte for byte.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ask, componentOf, formOf, launchChromium, openDesigner, propertyOf, settled, startDesigner,
  tearDown, until, writeOrderForm,
} from './designer.mjs';

const wbforms = process.env.WBFORMS;
const shots = process.env.WBFORMS_SHOTS || '';
const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-engines-'));
let context;
const servers = [];

before(async () => {
  context = await launchChromium(path.join(work, 'profile'), { width: 1600, height: 1000 });
});

after(async () => {
  for (const server of servers.slice(1)) server.kill('SIGTERM');
  await tearDown(context, servers[0], work);
});

async function open(file) {
  const designer = await startDesigner(wbforms, file);
  servers.push(designer.server);
  const page = await openDesigner(context, designer.address);
  return { designer, page };
}

async function shot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

function installed(engine) {
  const programs = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'WebKitWebDriver' };
  try {
    execFileSync('sh', ['-c', `command -v ${programs[engine]}`]);
    return true;
  } catch {
    return false;
  }
}

async function sizeOfName(designer) {
  return propertyOf(componentOf(await formOf(designer), 'Name'), 'Size').value;
}

test('checks in every installed engine, keeps answering meanwhile, and fits for all at once', async () => {
  const dir = path.join(work, 'engines');
  const file = writeOrderForm(wbforms, dir, 'order.dfm',
    (text) => text.replace(/(object Name: TWbTextInputField[\s\S]*?Size = )21/, '$125'));
  const { designer, page } = await open(file);
  const engines = ['chromium', 'firefox', 'webkit'].filter(installed);

  await page.click('#check-engines');
  await page.waitForSelector('#engines-progress:not([hidden])');
  // The server answers the page while the engines start and measure.
  const asked = Date.now();
  assert.equal((await ask(designer, 'api/form?places=1')).status, 200);
  assert.ok(Date.now() - asked < 2000, `the form took ${Date.now() - asked} ms while the engines worked`);
  assert.equal((await ask(designer, 'api/engines')).status, 200);

  await page.waitForFunction(() => !document.querySelector('#check-engines').disabled, null, { timeout: 200000 });
  const summary = await page.textContent('#engines-progress');
  assert.match(summary, /depart/, summary);
  const names = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };
  for (const engine of engines) {
    const item = `#engine-departures li[data-engine="${engine}"][data-name="Name"]`;
    assert.match(await page.textContent(item), new RegExp(`^${names[engine]}: Name: .* px too wide`));
    assert.equal(await page.locator(`#engine-layer [data-engine="${engine}"][data-departs="Name"]`).count(), 1);
  }
  for (const engine of ['firefox', 'webkit'].filter((e) => !engines.includes(e)))
    assert.match(summary, new RegExp(engine === 'firefox' ? 'firefox-esr' : 'webkit'), summary);
  await shot(page, 'engines-check');

  // Fit all fits for every engine checked, as one step of undo.
  await page.click('#fit-all');
  await page.waitForFunction(() => /every component shows as designed/.test(document.querySelector('#engines-progress').textContent),
    null, { timeout: 300000 });
  const fitted = await sizeOfName(designer);
  assert.ok(fitted < 25, `Size ${fitted}`);
  assert.equal(await page.locator('#engine-departures li').count(), 0);
  assert.match(await page.getAttribute('#undo', 'title'), /Fit all in every engine/);
  await page.click('#undo');
  await settled(page);
  assert.equal(await sizeOfName(designer), 25);
  await until(page, () => document.querySelector('#engine-layer').classList.contains('stale'));

  // The designer measured each control of the palette in every engine as it started: a field
  // dropped now on the fitted form is fitted for all of them in its own step, and no engine
  // shows anything otherwise.
  await page.click('#redo');
  await settled(page);
  await until(page, async (count) => {
    const answer = await fetch('/api/engines', { headers: { 'X-Wbforms-Token': new URLSearchParams(location.search).get('token') } });
    return (await answer.json()).dropsFitFor.length === count;
  }, engines.length, 120000);
  const order = await page.locator('#overlay [data-name="Order"]').boundingBox();
  await page.click('[data-class="TWbTextInputField"]');
  await page.mouse.click(order.x + 200, order.y + 331);
  // The drop answers once it is fitted, which on a cold start of the engines takes its time.
  await until(page, async () => (await import('/selection.js')).selected().length === 1, null, 60000)
    .catch(async (error) => {
      throw new Error(`${error.message}; the designer says: ${await page.textContent('#message')}`);
    });
  await settled(page);
  const [dropped] = await page.evaluate(async () => (await import('/selection.js')).selected());
  assert.match(await page.getAttribute('#undo', 'title'), new RegExp(`Drop ${dropped}`));
  await page.click('#check-engines');
  await page.waitForFunction(() => !document.querySelector('#check-engines').disabled &&
    /depart|designed/.test(document.querySelector('#engines-progress').textContent), null, { timeout: 200000 });
  assert.match(await page.textContent('#engines-progress'), /every component shows as designed/,
    await page.textContent('#engine-departures'));
});

// The engines' programs and files live in the designer's temporary folder: once the designer
// has ended in the middle of a check, no process names it and nothing is left in it.
test('a designer that ends while the engines work ends them and removes their files', async () => {
  const dir = path.join(work, 'ending');
  const temporary = path.join(work, 'ending-tmp');
  mkdirSync(temporary, { recursive: true });
  const file = writeOrderForm(wbforms, dir);
  const designer = await startDesigner(wbforms, file, { ...process.env, TMPDIR: temporary });
  const answer = await ask(designer, 'api/engines', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}',
  });
  assert.equal((await answer.json()).state, 'running');
  await new Promise((resolve) => { setTimeout(resolve, 1500); });  // the browsers are starting
  designer.server.kill('SIGTERM');
  const ended = await designer.exit;
  assert.equal(ended.code, 0, designer.errors());
  await new Promise((resolve) => { setTimeout(resolve, 1000); });
  let running = '';
  try {
    running = execFileSync('pgrep', ['-af', temporary]).toString();
  } catch {
    running = '';  // pgrep found nothing
  }
  assert.equal(running, '');
  assert.deepEqual(readdirSync(temporary), []);
});

test('a UTF-8 page shows, takes and saves its letters as they are', async () => {
  const words = 'Łukasz 東京 € Ελληνικά';
  const dir = path.join(work, 'utf8');
  mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'greeting.dfm');
  const minimal = [
    'object Form1: TForm', '  Width = 640', '  Height = 480',
    '  object WbPage1: TWbPage', '    Left = 8', '    Top = 8', '    Width = 400', '    Height = 300',
    `    PageTitle = '${words}'`, "    Charset = 'UTF-8'",
    '    object Greeting: TWbText', '      Left = 10', '      Top = 10', '      Width = 380', '      Height = 40',
    '      Font.Size = 4', `      Text.Strings = (`, `        '${words}')`, '    end', '  end', 'end', ''].join('\n');
  writeFileSync(file, minimal, 'utf8');
  // The file as the designer writes it: saving what was not changed keeps every byte.
  writeFileSync(file, execFileSync(wbforms, ['format', file]));
  const original = readFileSync(file);
  const { designer, page } = await open(file);

  await page.click('#overlay [data-name="Greeting"]');
  await page.waitForSelector('[data-path="Text"]');
  assert.equal(await page.inputValue('[data-path="Text"]'), words);
  await page.click('#tree [data-tree="WbPage1"]');
  assert.equal(await page.inputValue('[data-path="PageTitle"]'), words);
  await page.click('#save');
  await settled(page);
  assert.deepEqual(readFileSync(file), original, 'saved unchanged, byte for byte');

  const typed = 'Ελληνικά — 東京 €5';
  await page.fill('[data-path="PageTitle"]', typed);
  await page.press('[data-path="PageTitle"]', 'Enter');
  await settled(page);
  await page.click('#save');
  await settled(page);
  const saved = readFileSync(file, 'utf8');
  assert.equal(saved, original.toString('utf8').replace(`PageTitle = '${words}'`, `PageTitle = '${typed}'`));
  assert.ok(Buffer.from(saved, 'utf8').includes(Buffer.from(typed, 'utf8')), 'the typed title is UTF-8');

  // The live page shows the letters as they are.
  const live = page.frameLocator('#live-frame');
  await live.locator(`text=${words}`).waitFor({ timeout: 20000 });
  await shot(page, 'utf8-page');
});
