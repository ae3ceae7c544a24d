// Opens every page of the example server in Debian's chromium and checks that nothing on it is
// broken: no request answers 404 (or fails), every image loads, and the applet that no current
// browser runs says what would be there. tests/e2e/run.sh starts the server.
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
];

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
