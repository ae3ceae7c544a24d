// Fills in the example forms in Debian's chromium, served by lighttpd through CGI and FastCGI,
// and checks that every value comes back exactly as typed and that nothing typed runs as script;
// that the order program's redirect is followed and its cookie kept, and that files chosen in a
// real file field arrive whole. tests/e2e/run.sh starts the server and sets WBFORMS_BASE_URL.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { sharedBrowser } from './browser.mjs';

const base = process.env.WBFORMS_BASE_URL;
assert.ok(base, 'WBFORMS_BASE_URL names the server');

// Blanks, "+", "%", "&", "=", quotes, mark-up that would run and Latin-1 letters: each of them
// is changed somewhere between a form and a page unless encoding, decoding and escaping are
// right. A script that runs pushes onto window.ran.
const kName = 'Zoë "Ann" & Co+1=2 100% <script>ran.push(1)</script>';
const kNote = 'Äpfel & "Birnen" = 50%+x\n</TEXTAREA><script>ran.push(2)</script>\n' +
              'a  b <b>bold</b> ß';

const browser = sharedBrowser();

// A page that records scripts that run and errors that scripts raise.
async function openPage(path) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('dialog', (dialog) => { page.errors.push('dialog: ' + dialog.message()); dialog.dismiss(); });
  await page.addInitScript(() => { window.ran = []; });
  const response = await page.goto(base + path);
  assert.equal(response.status(), 200, path);
  return page;
}

async function assertNoScriptRan(page) {
  assert.deepEqual(await page.evaluate(() => window.ran), []);
  assert.deepEqual(page.errors, []);
}

// Letters the pages' encoding lacks: the browser sends each as a numeric character reference
// ("&#321;"), which must come back as the letter, not as the reference's text.
const kWideName = 'Łukasz 東京 € ü';
const kWideNote = 'Grüße aus 東京\nŁódź & &amp; x<y';
// The same and more on a page that declares UTF-8 (examples/welcome.dfm).
const kUnicodeName = 'Łukasz 東京 € Ελληνικά "Ω" & <b>';
const kUnicodeNote = 'Добро пожаловать — Καλώς ήρθατε\n&#321; stays as typed <script>ran.push(3)</script>';

// Submits the page's form with its own method, or with GET; a GET's address carries what
// sent tells. A form answered with a redirect (303) is followed by a GET of the page it names.
async function submit(page, method, sent = /Zo%EB/, { redirected = false } = {}) {
  if (method === 'GET') await page.$eval('form', (form) => { form.method = 'get'; });
  const [response] = await Promise.all([
    page.waitForNavigation(),
    page.click('input[type=submit]'),
  ]);
  assert.equal(response.status(), 200);
  const sending = redirected ? response.request().redirectedFrom() : response.request();
  assert.ok(sending, 'the form was answered with a redirect');
  assert.equal(sending.method(), method);
  if (redirected) {
    assert.equal((await sending.response()).status(), 303);
    assert.equal(response.request().method(), 'GET');
  }
  // What the browser sent shows in a GET's address: a Latin-1 page's letters as single bytes,
  // a UTF-8 page's as their UTF-8 bytes.
  if (method === 'GET') assert.match(page.url(), sent);
  return page;
}

// The text of a text area comes back with a line end after its last line: the text area writes
// one after every line.
const refilled = (text) => (text.endsWith('\n') ? text : text + '\n');

for (const [way, prefix] of [['CGI', '/forms/'], ['FastCGI', '/fcgi-forms/']]) {
  describe(`wbforms cgi, ${way}: a form file whose field names contain blanks`, () => {
    for (const method of ['POST', 'GET']) {
      test(`comes back filled in as sent with ${method}`, async () => {
        const page = await openPage(prefix + 'feedback.dfm');
        assert.equal(await page.evaluate(() => document.characterSet), 'windows-1252');
        await page.fill('input[name="your name"]', kName);
        await page.selectOption('select[name="the topic"]', 'shop');
        await page.selectOption('select[name="your interests"]', 'coffee');
        await page.check('input[name=rating][value=poor]');
        await page.check('input[name=answer]');
        await page.fill('textarea[name="your comments"]', kNote);
        await submit(page, method);

        assert.equal(await page.inputValue('input[name="your name"]'), kName);
        assert.equal(await page.inputValue('textarea[name="your comments"]'), refilled(kNote));
        assert.equal(await page.inputValue('select[name="the topic"]'), 'shop');
        assert.deepEqual(await page.$eval('select[name="your interests"]',
            (s) => [...s.selectedOptions].map((o) => o.value)), ['coffee']);
        assert.equal(await page.isChecked('input[name=rating][value=poor]'), true);
        assert.equal(await page.isChecked('input[name=rating][value=good]'), false);
        assert.equal(await page.isChecked('input[name=answer]'), true);
        await assertNoScriptRan(page);
        await page.close();
      });
    }

    for (const method of ['POST', 'GET']) {
      test(`gives back letters beyond Latin-1 as typed with ${method}`, async () => {
        const page = await openPage(prefix + 'feedback.dfm');
        await page.fill('input[name="your name"]', kWideName);
        await page.fill('textarea[name="your comments"]', kWideNote);
        await submit(page, method, /%26%23321%3Bukasz\+%26%2326481%3B%26%2320140%3B/);

        assert.equal(await page.inputValue('input[name="your name"]'), kWideName);
        assert.equal(await page.inputValue('textarea[name="your comments"]'), refilled(kWideNote));
        await assertNoScriptRan(page);
        await page.close();
      });
    }

    for (const method of ['POST', 'GET']) {
      test(`gives back every language as typed on a UTF-8 page with ${method}`, async () => {
        const page = await openPage(prefix + 'welcome.dfm');
        assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
        await page.fill('input[name=name]', kUnicodeName);
        await page.fill('textarea[name=message]', kUnicodeNote);
        await page.selectOption('select[name=language]', 'el');
        // A UTF-8 page sends every letter as its UTF-8 bytes, none as a reference.
        await submit(page, method, /name=%C5%81ukasz\+%E6%9D%B1%E4%BA%AC\+%E2%82%AC/);

        assert.equal(await page.inputValue('input[name=name]'), kUnicodeName);
        assert.equal(await page.inputValue('textarea[name=message]'), refilled(kUnicodeNote));
        assert.equal(await page.inputValue('select[name=language]'), 'el');
        await assertNoScriptRan(page);
        await page.close();
      });
    }

    test('shows the form as designed to the next request', async () => {
      const page = await openPage(prefix + 'feedback.dfm');
      assert.equal(await page.inputValue('input[name="your name"]'), '');
      assert.equal(await page.inputValue('textarea[name="your comments"]'), '');
      assert.equal(await page.isChecked('input[name=rating][value=good]'), true);
      await page.close();
    });
  });
}

for (const [way, path] of [['CGI', '/cgi-bin/order'], ['FastCGI', '/fcgi/order']]) {
  describe(`the order program, ${way}`, () => {
    for (const method of ['POST', 'GET']) {
      test(`confirms an order sent with ${method}, every value as typed`, async () => {
        const page = await openPage(path);
        await page.fill('input[name=name]', kName);
        await page.fill('input[name=voucher]', 'A&B<1>');
        await page.fill('input[name=quantity]', '12');
        await page.selectOption('select[name=size]', 'l');
        await page.selectOption('select[name=colours]', ['red', 'blue']);
        await page.check('input[name=gift]');
        await page.check('input[name=shipping][value=express]');
        await page.fill('textarea[name=note]', kNote);
        await submit(page, method, /Zo%EB/, { redirected: true });

        const confirmed = async () => {
          assert.equal(await page.title(), 'Thank you');
          const text = await page.evaluate(() => document.body.textContent);
          for (const line of ['Name: ' + kName, 'Quantity: 12 (Large)', 'Colours: Red, Blue',
                              'Gift wrap: yes', 'Shipping: Express', 'Voucher: given',
                              ...kNote.split('\n')])
            assert.ok(text.includes(line), `the page shows ${JSON.stringify(line)}`);
          // The chart was drawn for this order and is served.
          const chart = await page.$eval('img', (img) => img.complete && img.naturalWidth);
          assert.ok(chart > 0, 'the chart loads');
          await assertNoScriptRan(page);
        };
        await confirmed();
        // The voucher, a password, does not travel in the address.
        assert.doesNotMatch(page.url(), /A%26B/);
        // Reloading shows the order again with a GET: the form is not sent again.
        const reloaded = await page.reload();
        assert.equal(reloaded.status(), 200);
        assert.equal(reloaded.request().method(), 'GET');
        assert.equal(reloaded.request().redirectedFrom(), null);
        await confirmed();
        await page.close();
      });
    }

    test('remembers the name in a cookie for the next visit', async () => {
      const page = await openPage(path);
      await page.fill('input[name=name]', kWideName);
      await page.fill('input[name=quantity]', '2');
      await page.selectOption('select[name=colours]', 'green');
      await submit(page, 'POST', /Zo%EB/, { redirected: true });
      // The cookie is the program's own: its path, kept from the page's scripts.
      const [cookie] = (await page.context().cookies(base + path))
        .filter((c) => c.name === 'order_name');
      assert.ok(cookie, 'the cookie was set');
      assert.equal(cookie.path, path);
      assert.equal(cookie.httpOnly, true);
      assert.equal(cookie.sameSite, 'Lax');
      assert.ok(cookie.expires > Date.now() / 1000 + 29 * 24 * 3600, 'it lasts 30 days');
      assert.doesNotMatch(await page.evaluate(() => document.cookie), /order_name/);

      const next = await openPage(path);
      assert.equal(await next.inputValue('input[name=name]'), kWideName);
      await assertNoScriptRan(next);
      await page.close();
      await next.close();
    });

    test('shows the order form again, filled in, when the order is wrong', async () => {
      const page = await openPage(path);
      await page.fill('input[name=name]', '  ');
      await page.fill('input[name=quantity]', '1&2');
      await page.fill('textarea[name=note]', kNote);
      await page.selectOption('select[name=colours]', 'green');
      await submit(page, 'POST');

      assert.equal(await page.title(), 'Order');
      const text = await page.evaluate(() => document.body.textContent);
      assert.ok(text.includes('Please give your name.'));
      assert.ok(text.includes('The quantity must be a number from 1 to 9999.'));
      assert.equal(await page.inputValue('input[name=name]'), '  ');
      assert.equal(await page.inputValue('input[name=quantity]'), '1&2');
      assert.equal(await page.inputValue('textarea[name=note]'), refilled(kNote));
      assert.equal(await page.inputValue('select[name=colours]'), 'green');
      await assertNoScriptRan(page);
      // Nothing of this request is left for the next one.
      const next = await openPage(path);
      assert.equal(await next.inputValue('input[name=quantity]'), '1');
      assert.equal(await next.inputValue('textarea[name=note]'), '');
      await page.close();
      await next.close();
    });
  });
}

// Files as a browser sends them from real file fields: a name with '"', '<' and a Latin-1 letter,
// content that looks like a boundary, and one larger than the program keeps in memory.
const kSmallFile = {
  name: 'a "quoted" & <b> \u00fc.txt',
  mimeType: 'text/plain',
  buffer: Buffer.from('Gr\u00fc\u00dfe\r\n------WebKitFormBoundary\r\n--\r\n', 'latin1'),
};
// What the page shows of the name: the browser sends '"' as %22.
const kSmallShown = 'a %22quoted%22 & <b> \u00fc.txt';

const sha256 = (buffer) => createHash('sha256').update(buffer).digest('hex');

for (const [way, path] of [['CGI', '/cgi-bin/upload'], ['FastCGI', '/fcgi/upload']]) {
  describe(`the upload program, ${way}`, () => {
    test('lists every file chosen with its size and SHA-256, the name filled in', async () => {
      const large = { name: 'noise.bin', mimeType: 'application/octet-stream',
                      buffer: randomBytes(3 * 1024 * 1024 + 17) };
      const page = await openPage(path);
      await page.fill('input[name=name]', kName);
      await page.setInputFiles('input[name=file]', kSmallFile);
      await page.setInputFiles('input[name=another]', large);
      const [response] = await Promise.all([
        page.waitForNavigation(),
        page.click('input[type=submit]'),
      ]);
      assert.equal(response.status(), 200);
      assert.equal(response.request().method(), 'POST');
      assert.match(response.request().headers()['content-type'],
                   /^multipart\/form-data; boundary=/);

      const text = await page.evaluate(() => document.body.textContent);
      assert.ok(text.includes(`file: ${kSmallShown}, ${kSmallFile.buffer.length} bytes, ` +
                              `SHA-256 ${sha256(kSmallFile.buffer)}`), text);
      assert.ok(text.includes(`another: noise.bin, ${large.buffer.length} bytes, ` +
                              `SHA-256 ${sha256(large.buffer)}`), text);
      assert.equal(await page.inputValue('input[name=name]'), kName);
      await assertNoScriptRan(page);
      await page.close();
    });

    test('says so when no file was chosen', async () => {
      const page = await openPage(path);
      await page.fill('input[name=name]', 'Ann');
      await Promise.all([page.waitForNavigation(), page.click('input[type=submit]')]);
      assert.ok((await page.evaluate(() => document.body.textContent))
        .includes('No file came with the form.'));
      assert.equal(await page.inputValue('input[name=name]'), 'Ann');
      await page.close();
    });

    test('answers a file over its limit with 413 and the reason, and takes the next', async () => {
      const page = await openPage(path);
      await page.fill('input[name=name]', 'Ann');
      await page.setInputFiles('input[name=file]',
        { name: 'big.bin', mimeType: 'application/octet-stream',
          buffer: Buffer.alloc(4 * 1024 * 1024 + 1, 'x') });
      const [response] = await Promise.all([
        page.waitForNavigation(),
        page.click('input[type=submit]'),
      ]);
      assert.equal(response.status(), 413);
      const text = await page.evaluate(() => document.body.textContent);
      assert.ok(text.includes("Request body not used: the file 'big.bin' of the field 'file' " +
                              'is over the limit of 4194304 bytes a file'), text);
      // Nothing of the body was used: the name is not filled in, no file is listed.
      assert.equal(await page.inputValue('input[name=name]'), '');
      assert.ok(!text.includes('SHA-256'));

      await page.setInputFiles('input[name=file]', kSmallFile);
      const [next] = await Promise.all([
        page.waitForNavigation(),
        page.click('input[type=submit]'),
      ]);
      assert.equal(next.status(), 200);
      assert.ok((await page.evaluate(() => document.body.textContent))
        .includes(`SHA-256 ${sha256(kSmallFile.buffer)}`));
      await page.close();
    });
  });
}
