// The designer in Debian's chromium at three form sizes (20, 1,000 and 10,000 components):
//
//   ready     from opening the page until it shows the form and answers (body[data-ready]),
//             10,000 against 20
//   key       from a key press (ArrowRight on a selected text) until the surface has painted
//             the moved box, 1,000 against 20, with the page view open and with it collapsed;
//             and until the server has settled the press
//   memory    the designer's resident memory after 100 changes on a 10,000-component form
//             against its memory after opening it
//
// Figures are medians of rounds taken side by side (each round measures every size in turn),
// printed with the ratio's median and quartiles over the rounds.
//
//   node bench/designer_browser_bench.mjs PATH/OF/wbforms [ROUNDS] [ready|key|memory]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from '../tests/designer-e2e/node_modules/playwright-core/index.mjs';

const wbforms = process.argv[2];
const rounds = Number(process.argv[3] || 15);
const only = process.argv[4];
const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-bench-'));

// A page holding Count - 1 texts, forty to a row.
function formFile(count) {
  const rows = Math.ceil((count - 1) / 40);
  const lines = ['object Form1: TForm', '  Width = 4040', `  Height = ${rows * 30 + 40}`,
    '  object WbPage1: TWbPage', '    Left = 0', '    Top = 0', '    Width = 4020', `    Height = ${rows * 30 + 20}`];
  for (let i = 0; i < count - 1; i += 1) {
    lines.push(`    object WbText${i + 1}: TWbText`, `      Left = ${10 + 100 * (i % 40)}`,
      `      Top = ${10 + 30 * Math.floor(i / 40)}`, '      Width = 90', '      Height = 20',
      '      Text.Strings = (', `        'Text ${i + 1}')`, '    end');
  }
  lines.push('  end', 'end', '');
  const file = path.join(work, `form${count}.dfm`);
  writeFileSync(file, lines.join('\n'));
  return file;
}

function startDesigner(file) {
  const server = spawn(wbforms, ['design', file, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      // The address with the run's access token.
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (found) resolve({ server, base: found[0] });
    });
  });
}

// The resident memory of the designer program (wbforms design runs it as its child).
function residentKb(pid) {
  const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
  const of = (id) => Number(readFileSync(`/proc/${id}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
  return of(pid) + children.reduce((sum, id) => sum + of(id), 0);
}

// Ends a designer and waits for it, so that it keeps its unsaved changes before the work
// directory goes.
function stopDesigner(server) {
  const ended = new Promise((resolve) => server.on('exit', resolve));
  server.kill('SIGINT');
  return ended;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return [sorted[Math.floor(sorted.length / 4)], sorted[Math.floor((sorted.length * 3) / 4)]];
};

function ratioLine(what, sizes, figures) {
  const [small, large] = sizes.map((size) => figures[size]);
  const ratios = small.map((value, i) => large[i] / Math.max(value, 0.01));
  const [low, high] = quartiles(ratios);
  return `${what.padEnd(26)} ${sizes[0]}: ${median(small).toFixed(1)} ms  ${sizes[1]}: ` +
    `${median(large).toFixed(1)} ms  ratio ${median(ratios).toFixed(2)} ` +
    `(quartiles ${low.toFixed(2)}-${high.toFixed(2)}, ${ratios.length} rounds)`;
}

// From the page's first request until it shows the form and answers.
async function openDesigner(browser, file, viewport = { width: 1400, height: 900 }) {
  const designer = await startDesigner(file);
  const page = await browser.newPage({ viewport });
  const start = Date.now();
  await page.goto(designer.base);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 120000 });
  const ready = Date.now() - start;
  return { ...designer, page, ready };
}

async function ready(browser) {
  const sizes = [20, 10000];
  const files = Object.fromEntries(sizes.map((size) => [size, formFile(size)]));
  const figures = Object.fromEntries(sizes.map((size) => [size, []]));
  for (let round = 0; round < rounds; round += 1) {
    for (const size of sizes) {
      const designer = await openDesigner(browser, files[size]);
      figures[size].push(designer.ready);
      await designer.page.close();
      await stopDesigner(designer.server);
    }
  }
  console.log(ratioLine('page ready', sizes, figures));
}

// One key press: until the next frame has painted the moved box, and until the server settled.
async function keyPress(page) {
  return page.evaluate(async () => {
    const { pending } = await import('/connection.js');
    const box = document.querySelector('#overlay [data-name="WbText1"]');
    const before = box.style.transform;
    const start = performance.now();
    document.querySelector('#surface').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    if (box.style.transform === before) return { painted: NaN, settled: NaN };
    await new Promise((resolve) => { requestAnimationFrame(() => setTimeout(resolve, 0)); });
    const painted = performance.now() - start;
    while (pending()) await new Promise((resolve) => { setTimeout(resolve, 1); });
    return { painted, settled: performance.now() - start };
  });
}

// The page view shows the page of the form as it is now, measured.
async function liveSettled(page) {
  const end = Date.now() + 120000;
  while (Date.now() < end) {
    const done = await page.evaluate(async () => {
      const { pending } = await import('/connection.js');
      const { form } = await import('/state.js');
      const departures = document.querySelector('#departures');
      return !pending() && !departures.classList.contains('stale') &&
        departures.dataset.version === String(form.state.version);
    });
    if (done) return;
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  throw new Error('the page view did not measure the page');
}

async function key(browser) {
  const sizes = [20, 1000];
  const figures = {};
  for (const view of ['open', 'collapsed']) {
    const designers = {};
    for (const size of sizes) {
      designers[size] = await openDesigner(browser, formFile(size));
      const { page } = designers[size];
      await page.click('[data-tree="WbText1"]');
      if (view === 'collapsed') await page.click('#live-toggle');
      else await liveSettled(page);
    }
    const painted = Object.fromEntries(sizes.map((size) => [size, []]));
    const settled = Object.fromEntries(sizes.map((size) => [size, []]));
    // A burst of five presses a tenth of a second apart, as a user nudges; then a pause, in which
    // the page view shows and measures the page anew.
    for (let round = 0; round < rounds; round += 1) {
      for (const size of sizes) {
        const { page } = designers[size];
        for (let press = 0; press < 5; press += 1) {
          const figure = await keyPress(page);
          painted[size].push(figure.painted);
          settled[size].push(figure.settled);
          await page.waitForTimeout(100);
        }
        if (view === 'open') await liveSettled(page);
      }
    }
    console.log(ratioLine(`key to painted, view ${view}`, sizes, painted));
    console.log(ratioLine(`key to settled, view ${view}`, sizes, settled));
    for (const size of sizes) {
      await designers[size].page.close();
      await stopDesigner(designers[size].server);
    }
    Object.assign(figures, { [view]: painted });
  }
}

async function memory(browser) {
  const designer = await openDesigner(browser, formFile(10000));
  await designer.page.click('[data-tree="WbText1"]');
  // Opened: the page shows the form and its page view has measured it.
  await liveSettled(designer.page);
  const opened = residentKb(designer.server.pid);
  for (let change = 0; change < 100; change += 1) {
    await keyPress(designer.page);
    if (change % 10 === 9) console.error(`${change + 1} changes`);
  }
  await liveSettled(designer.page);
  const changed = residentKb(designer.server.pid);
  console.log(`memory 10,000 components: opened ${(opened / 1024).toFixed(0)} MB, after 100 changes ` +
    `${(changed / 1024).toFixed(0)} MB, ratio ${(changed / opened).toFixed(2)}`);
  await designer.page.close();
  await stopDesigner(designer.server);
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling'],
});
try {
  if (!only || only === 'ready') await ready(browser);
  if (!only || only === 'key') await key(browser);
  if (!only || only === 'memory') await memory(browser);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
