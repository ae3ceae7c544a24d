// The designer's pictures in docs/, taken in the browser the designer's tests drive:
//   designer.png        examples/order.dfm, its page beside it
//   designer-check.png  the same with the Name field made wider than its box (Size 25): the
//                       browser's box over the design, the departures listed
//   designer-fit.png    after Fit on Name
// node screenshots.mjs WBFORMS DOCS (scripts/designer-images.sh runs it).
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, startDesigner } from './designer.mjs';

const [wbforms, docs] = process.argv.slice(2).map((p) => path.resolve(p));
const examples = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../examples');
const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-images-'));

function writeForm(name, edit) {
  const dir = path.join(work, name);
  mkdirSync(path.join(dir, 'images'), { recursive: true });
  copyFileSync(path.resolve(path.dirname(wbforms), '../examples/images/logo.gif'),
    path.join(dir, 'images', 'logo.gif'));
  const file = path.join(dir, 'order.dfm');
  writeFileSync(file, edit(readFileSync(path.join(examples, 'order.dfm'), 'latin1')), 'latin1');
  return file;
}

// The designer on File, the page view wide enough for the whole page, once it is measured.
async function open(context, file) {
  const { server, address } = await startDesigner(wbforms, file);
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForSelector('body[data-ready="true"]');
  await page.evaluate(() => { document.querySelector('#live').style.width = '690px'; });
  await page.waitForFunction(() => document.querySelector('#departures').dataset.version !== '');
  return { server, page };
}

async function shoot(page, name) {
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(docs, name) });
  console.log(`Wrote docs/${name}`);
}

const context = await launchChromium(path.join(work, 'profile'), { width: 1720, height: 940 });
const servers = [];
try {
  const plain = await open(context, writeForm('plain', (text) => text));
  servers.push(plain.server);
  await plain.page.click('#tree [data-tree="Name"]');
  await shoot(plain.page, 'designer.png');

  const wider = await open(context, writeForm('wider',
    (text) => text.replace(/(object Name: TWbTextInputField[\s\S]*?Size = )21/, '$125')));
  servers.push(wider.server);
  const entry = '#departures-list li[data-name="Name"]';
  await wider.page.click(`${entry} .departure`);
  await shoot(wider.page, 'designer-check.png');
  await wider.page.click(`${entry} button`);
  await wider.page.waitForFunction(() => document.querySelector('#departures').dataset.count === '0' &&
    !document.querySelector('#browser-layer').classList.contains('stale'));
  await shoot(wider.page, 'designer-fit.png');
} finally {
  await context.close();
  for (const server of servers) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
