// Opens every page of the example server in Debian's chromium and checks that nothing on it is
// broken: no request answers 404 (or fails), every image loads, and the applet that no current
// browser runs says what would be there; then follows every link, image-map area, form action
// and image from page to page, and fails on any answer but 200. tests/e2e/run.sh starts the
// server.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser } from './browser.mjs';

const base = process.env.WBFORMS_BASE_URL;
assert.ok(base, 'WBFORMS_BASE_URL names the server');

// Every page the server's index links to; the order pages carry the logo and the applet.
const kPages = [
  { path: '/', images: 0 },
  { path: '/cgi-bin/order', images: 1, applet: true },
  { path: '/fcgi/order', images: 1, applet: true },
  { path: '/cgi-bin/upload', images: 0 },
  { path: '/fcgi/upload', images: 0 },
  { path: '/forms/order.dfm', images: 1, applet: true },
  { path: '/fcgi-forms/order.dfm', images: 1, applet: true },
  { path: '/forms/feedback.dfm', images: 0 },
  { path: '/fcgi-forms/feedback.dfm', images: 0 },
  { path: '/forms/welcome.dfm', images: 0 },
  { path: '/fcgi-forms/welcome.dfm', images: 0 },
  { path: '/order.html', images: 1, applet: true },
  { path: '/nested_panels.html', images: 0 },
  { path: '/help.html', images: 0 },
];

// Where following links starts: the index, and the pages of confirmation, which only the
// order program's redirect leads to (the chart is drawn for the order the address carries).
const kOrderDone = '?step=done&name=Ann&quantity=2&size=m&colours=red&colours=blue&shipping=standard';
const kStarts = ['/', '/cgi-bin/order' + kOrderDone, '/fcgi/order' + kOrderDone];

const browser = sharedBrowser();

// Opens the page and collects every request it makes that does not come back whole.
async function openWatched(path) {
  const page = await browser.newPage();
  const faults = [];
  page.on('response', (response) => {
    if (response.status() >= 400) faults.push(`${response.status()} ${response.url()}`);
  });
  page.on('requestfailed', (request) => faults.push(`failed ${request.url()}`));
  await page.goto(base + path, { waitUntil: 'load' });
  return { page, faults };
}

describe('the example pages', () => {
  for (const { path, images, applet } of kPages) {
    test(`${path} loads whole`, async () => {
      const { page, faults } = await openWatched(path);
      const pictures = await page.$$eval('img', (all) =>
        all.map((img) => ({ src: img.src, width: img.complete ? img.naturalWidth : 0 })));
      assert.deepEqual(faults, []);
      assert.equal(pictures.length, images, 'the images of the page');
      for (const picture of pictures) assert.ok(picture.width > 0, `${picture.src} is broken`);
      if (applet) {
        const fallback = await page.$eval('applet', (element) => element.innerText);
        assert.match(fallback, /Java applets/, 'the applet says what would be there');
      }
      await page.close();
    });
  }
});

// Every address the page leads to, as the browser resolves it, without its fragment: the links,
// the image map's areas, the forms' actions (an empty one is the page itself) and the images.
function targetsOf(page) {
  return page.evaluate(() => {
    const found = [];
    const add = (kind, address) => found.push({ kind, address: address.split('#')[0] });
    for (const link of document.querySelectorAll('a[href]')) add('link', link.href);
    for (const area of document.querySelectorAll('area[href]')) add('area', area.href);
    for (const form of document.forms) add('form action', form.action);
    for (const image of document.images) add('image', image.src);
    return found;
  });
}

describe('the links of the example pages', () => {
  test('every link, area, form action and image of every page reached answers 200', async () => {
    const origin = new URL(base).origin;
    const answers = new Map();  // address -> { status, html }
    // A GET of the address, its redirect not followed: a form's action answers it with the
    // form, and a redirect or an error is a fault whatever it leads to.
    const answerOf = async (page, address) => {
      if (!answers.has(address)) {
        const response = await page.request.get(address, { maxRedirects: 0 });
        answers.set(address, { status: response.status(),
                               html: /^text\/html/.test(response.headers()['content-type'] ?? '') });
        await response.dispose();
      }
      return answers.get(address);
    };

    const queue = kStarts.map((path) => new URL(path, base).href);
    const visited = new Set();
    const faults = [];
    while (queue.length > 0) {
      const address = queue.shift();
      if (visited.has(address)) continue;
      visited.add(address);
      const page = await browser.newPage();
      const response = await page.goto(address, { waitUntil: 'load' });
      if (response.status() !== 200) faults.push(`${response.status()} ${address}`);
      for (const { kind, address: target } of await targetsOf(page)) {
        const where = `the ${kind} ${target} of ${address}`;
        if (target.startsWith('data:image/')) continue;  // nothing to ask the server
        if (new URL(target).origin !== origin) {
          faults.push(`${where} leaves the example server`);
          continue;
        }
        const { status, html } = await answerOf(page, target);
        if (status !== 200) faults.push(`${where} answers ${status}`);
        else if (html && !visited.has(target)) queue.push(target);
      }
      await page.close();
    }
    assert.deepEqual(faults, []);
    // The index still leads to every page the test above opens.
    const missed = kPages.map(({ path }) => new URL(path, base).href)
      .filter((address) => !visited.has(address));
    assert.deepEqual(missed, [], 'pages no link leads to');
  });
});
