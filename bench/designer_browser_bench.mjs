// The designer in Debian's chromium at two form sizes: how long from a key press or the end of a
// drag until the surface shows the change (the page applies it at once) and until the server has
// settled it, at 1,000 components against 20; and the designer's memory after 100 changes on a
// 10,000-component form against its memory after opening it. Figures are medians of rounds
// taken side by side, printed as ratios.
//
//   node bench/designer_browser_bench.mjs PATH/OF/wbforms [ROUNDS] [latency|memory]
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
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return [sorted[Math.floor(sorted.length / 4)], sorted[Math.floor((sorted.length * 3) / 4)]];
};

async function openDesigner(browser, count) {
  const designer = await startDesigner(formFile(count));
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(designer.base);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 120000 });
  await page.click('[data-tree="WbText1"]');
  return { ...designer, page };
}

// One key press: the time until the box has moved, and until the server has answered.
async function keyPress(page) {
  return page.evaluate(async () => {
    const { pending } = await import('/connection.js');
    const box = document.querySelector('#overlay [data-name="WbText1"]');
    const before = box.style.left;
    const start = performance.now();
    document.querySelector('#surface').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    const shown = box.style.left !== before ? performance.now() - start : NaN;
    while (pending()) await new Promise((resolve) => setTimeout(resolve, 1));
    return { shown, settled: performance.now() - start };
  });
}

// One drag of the text by 8 pixels: from the mouse's release.
async function dragEnd(page, round) {
  const box = await page.locator('#overlay [data-name="WbText1"]').boundingBox();
  const [x, y] = [box.x + 5, box.y + 5];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + (round % 2 ? -8 : 8), y, { steps: 2 });
  const start = await page.evaluate(() => performance.now());
  await page.mouse.up();
  return page.evaluate(async (begun) => {
    const { pending } = await import('/connection.js');
    const shown = performance.now() - begun;
    while (pending()) await new Promise((resolve) => setTimeout(resolve, 1));
    return { shown, settled: performance.now() - begun };
  }, start);
}

async function latency(browser) {
  const sizes = [20, 1000];
  const designers = [];
  for (const count of sizes) designers.push(await openDesigner(browser, count));
  const figures = sizes.map(() => ({ keyShown: [], keySettled: [], dragShown: [], dragSettled: [] }));
  // Side by side: each round measures both sizes.
  for (let round = 0; round < rounds; round += 1) {
    for (let i = 0; i < sizes.length; i += 1) {
      const key = await keyPress(designers[i].page);
      figures[i].keyShown.push(key.shown);
      figures[i].keySettled.push(key.settled);
      const drag = await dragEnd(designers[i].page, round);
      figures[i].dragShown.push(drag.shown);
      figures[i].dragSettled.push(drag.settled);
    }
  }
  for (const what of ['keyShown', 'keySettled', 'dragShown', 'dragSettled']) {
    const small = figures[0][what];
    const large = figures[1][what];
    const ratios = small.map((value, i) => large[i] / Math.max(value, 0.01));
    const [low, high] = spread(ratios);
    console.log(`${what.padEnd(12)} 20: ${median(small).toFixed(1)} ms  1000: ${median(large).toFixed(1)} ms` +
      `  ratio 1000/20: ${median(ratios).toFixed(2)} (quartiles ${low.toFixed(2)}-${high.toFixed(2)})`);
  }
  for (const designer of designers) {
    await designer.page.close();
    await stopDesigner(designer.server);
  }
}

async function memory(browser) {
  const designer = await openDesigner(browser, 10000);
  const opened = residentKb(designer.server.pid);
  for (let change = 0; change < 100; change += 1) {
    await keyPress(designer.page);
    if (change % 10 === 9) console.error(`${change + 1} changes`);
  }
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
  if (only !== 'memory') await latency(browser);
  if (only !== 'latency') await memory(browser);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
