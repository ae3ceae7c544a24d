// What the designer's browser tests and its screenshots share: starting `wbforms design` on a
// free port, and Debian's chromium as they drive it.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { chromium } from 'playwright-core';

// Starts `wbforms design FILE` on a free port. Resolves with the process, the address it
// prints, its standard error so far (a getter) and a promise of its exit; rejects when it ends
// or prints no address within 20 s.
export function startDesigner(wbforms, file) {
  const server = spawn(wbforms, ['design', file, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const exit = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address from wbforms design: ${errors}`)), 20000);
    let output = '';
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) {
        clearTimeout(timer);
        resolve({ server, base: found[0], exit, errors: () => errors });
      }
    });
    server.on('exit', () => reject(new Error(`wbforms design ended: ${errors}`)));
  });
}

// Debian's chromium, headless, pages at one device pixel per CSS pixel.
export function launchChromium(profile, viewport) {
  return chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport,
    deviceScaleFactor: 1,
  });
}

// The designer at Base in the context's first page, once it is ready.
export async function openDesigner(context, base) {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(base);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

// Closes the browser, ends the designer if it still runs and removes the test's folder.
export async function tearDown(context, server, work) {
  if (context) await context.close();
  if (server && server.exitCode === null && server.signalCode === null) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
