// What the designer's browser tests and its screenshots share: starting `wbforms design` on a
// free port, and Debian's chromium as they drive it.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { chromium } from 'playwright-core';

// The address `wbforms design` prints: http://127.0.0.1:PORT/?token=TOKEN.
export const addressPattern = /http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/;

// What an address gives: the server's root (base) and the run's access token.
export function parseAddress(address) {
  const url = new URL(address);
  return { address, base: `${url.origin}/`, token: url.searchParams.get('token') };
}

// Asks the designer as its page does, with the token; Path is relative to the base.
export function ask(designer, path, options = {}) {
  const headers = { 'X-Wbforms-Token': designer.token, ...(options.headers || {}) };
  return fetch(`${designer.base}${path}`, { ...options, headers });
}

// Starts `wbforms design FILE` on a free port. Resolves with the process, the address it
// prints (address, and its base and token), its standard error so far (a getter) and a promise
// of its exit; rejects when it ends or prints no address within 20 s.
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
      const found = output.match(addressPattern);
      if (found) {
        clearTimeout(timer);
        resolve({ server, ...parseAddress(found[0]), exit, errors: () => errors });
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
    // Copy and paste go through the system's clipboard, as a user's do.
    permissions: ['clipboard-read', 'clipboard-write'],
  });
}

// The designer at Address in the context's first page, once it is ready.
export async function openDesigner(context, address) {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(address);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

// Closes the browser, ends the designer if it still runs and removes the test's folder.
export async function tearDown(context, server, work) {
  if (context) await context.close();
  if (server && server.exitCode === null && server.signalCode === null) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
