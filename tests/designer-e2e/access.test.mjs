// Who may reach the form, in Debian's chromium: the designer opens at the address it printed
// (and again after a reload) and nowhere else, no page frames it, and a form's own script runs
// sandboxed even when the browser is sent to the form's page as a page of its own, so it can
// neither read nor change the form.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ask, launchChromium, openDesigner, startDesigner, tearDown } from './designer.mjs';

const wbforms = process.env.WBFORMS;
assert.ok(wbforms && existsSync(wbforms), 'WBFORMS names the built wbforms command');

const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-access-'));
const formFile = path.join(work, 'scripted.dfm');
let designer;
let context;

// The page's script tries what a hostile form would: read the form, then retitle the page
// through the designer, with the token if its address shows one. Its title tells its origin
// and what came of it.
const hostileScript = [
  '<SCRIPT>',
  'var token = new URLSearchParams(location.search).get("token") || "";',
  'var headers = {"Content-Type": "application/json", "X-Wbforms-Token": token};',
  'var change = JSON.stringify({name: "WbPage1", property: "PageTitle", value: "Taken"});',
  'fetch("/api/form", {headers: headers}).then(function (r) { return "read " + r.status; },',
  '  function () { return "read refused"; }).then(function (read) {',
  '  return fetch("/api/property", {method: "POST", headers: headers, body: change}).then(',
  '    function (r) { return read + ", changed " + r.status; },',
  '    function () { return read + ", change refused"; }); }).then(function (result) {',
  '  document.title = "origin " + self.origin + ": " + result; });',
  '</SCRIPT>',
];

function writeForm() {
  const quoted = hostileScript.map((line) => `      '${line.replace(/'/g, "''")}'`).join('\n');
  writeFileSync(formFile, [
    'object Form1: TForm', '  Width = 400', '  Height = 300',
    '  object WbPage1: TWbPage', '    Left = 0', '    Top = 0', '    Width = 380', '    Height = 280',
    "    PageTitle = 'Mine'", '    Scripts.Strings = (', `${quoted})`, '  end', 'end', ''].join('\n'), 'latin1');
}

async function pageTitle() {
  const form = await (await ask(designer, 'api/form')).json();
  const page = form.components.find((c) => c.name === 'WbPage1');
  return page.properties.find((p) => p.name === 'PageTitle').value;
}

before(async () => {
  writeForm();
  designer = await startDesigner(wbforms, formFile);
  context = await launchChromium(path.join(work, 'profile'), { width: 1400, height: 900 });
});

after(() => tearDown(context, designer && designer.server, work));

test('opens at the printed address only, and again after a reload', async () => {
  const page = await context.newPage();
  await page.goto(designer.base);
  assert.match(await page.textContent('body'), /Open the address that wbforms design printed/);
  await page.goto(designer.address);
  await page.waitForSelector('body[data-ready="true"]');
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  await page.waitForSelector('#overlay [data-name="WbPage1"]');
  await page.close();
});

test('no page frames the designer', async () => {
  const page = await context.newPage();
  // The page's load waits for its frame's.
  await page.setContent(`<iframe src="${designer.address}"></iframe>`, { waitUntil: 'load' });
  const framed = page.frames().find((frame) => frame !== page.mainFrame());
  assert.ok(!framed.url().startsWith(designer.base), `the frame shows ${framed.url()}`);
  await page.close();
});

test("a form's own script runs sandboxed even as a page of its own", async () => {
  const view = (await (await ask(designer, 'api/session')).json()).view;
  const page = await openDesigner(context, designer.address);
  // Where the live pane loads it from, and where any page may send the browser.
  const places = [
    `${designer.base}${view.slice(1)}live.html`,
    `${designer.base}api/live.html?token=${designer.token}`,
    `${designer.base}api/html?token=${designer.token}`,
  ];
  for (const place of places) {
    await page.goto(place);
    await page.waitForFunction(() => document.title.startsWith('origin '));
    assert.equal(await page.title(), 'origin null: read refused, change refused', place);
  }
  assert.equal(await pageTitle(), 'Mine', 'the form is as it was');
  await page.close();
});
