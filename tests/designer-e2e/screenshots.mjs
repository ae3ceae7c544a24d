// The designer's pictures in docs/, taken in the browser the designer's tests drive, of the
// shipped examples/order.dfm itself (the command runs in the project's folder, so the designer
// shows the path examples/order.dfm):
//   designer.png          the form as shipped, Name selected, its page beside it
//   designer-check.png    Size 25 typed into the inspector for Name: the browser's box over the
//                         design, the departures listed
//   designer-fit.png      after Fit on Name: Size 25 -> 21, nothing departs
//   designer-engines.png  the fit taken back, Size 25 checked in every engine installed: each
//                         engine's boxes and lines
// Every change is undone before the designer ends, so the form file stays as shipped and no
// file of unsaved changes is left beside it.
// node screenshots.mjs WBFORMS DOCS (scripts/designer-images.sh runs it).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, settled, startDesigner } from './designer.mjs';

const [wbforms, docs] = process.argv.slice(2).map((p) => path.resolve(p));
const work = mkdtempSync(path.join(tmpdir(), 'wbforms-designer-images-'));

async function shoot(page, name) {
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(docs, name) });
  console.log(`Wrote docs/${name}`);
}

// Once the page of the form as it is now is measured and what departs (none, or some) shown.
function measured(page, departs) {
  return page.waitForFunction((some) => document.documentElement.dataset.pending !== 'true' &&
    (document.querySelector('#departures').dataset.count !== '0') === some &&
    !document.querySelector('#browser-layer').classList.contains('stale'), departs, { timeout: 30000 });
}

const context = await launchChromium(path.join(work, 'profile'), { width: 1720, height: 940 });
const { server, address } = await startDesigner(wbforms, 'examples/order.dfm');
try {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(address);
  await page.waitForSelector('body[data-ready="true"]');
  await page.evaluate(() => { document.querySelector('#live').style.width = '690px'; });
  await measured(page, false);
  await page.click('#tree [data-tree="Name"]');
  await shoot(page, 'designer.png');

  await page.fill('[data-path="Size"]', '25');
  await page.press('[data-path="Size"]', 'Enter');
  await settled(page);
  await page.waitForSelector('#departures-list li[data-name="Name"]', { timeout: 30000 });
  await measured(page, true);
  await page.click('#departures-list li[data-name="Name"] .departure');
  await shoot(page, 'designer-check.png');

  await page.click('#departures-list li[data-name="Name"] button');
  await measured(page, false);
  await shoot(page, 'designer-fit.png');

  // The fit taken back: Size 25 again, now checked in every engine.
  await page.click('#undo');
  await settled(page);
  await measured(page, true);
  await page.click('#check-engines');
  await page.waitForFunction(() => !document.querySelector('#check-engines').disabled &&
    /depart|designed/.test(document.querySelector('#engines-progress').textContent), null, { timeout: 200000 });
  await page.evaluate(() => document.querySelector('#engines-progress').scrollIntoView());
  await shoot(page, 'designer-engines.png');

  // Back to the form as shipped: the typed Size taken back.
  await page.click('#undo');
  await settled(page);
} finally {
  await context.close();
  server.kill('SIGTERM');
  await new Promise((resolve) => { server.once('exit', resolve); setTimeout(resolve, 5000); });
  rmSync(work, { recursive: true, force: true });
}
