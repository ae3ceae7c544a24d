// What the designer's browser tests and its screenshots share: starting `wbforms design` on a
// free port, and Debian's chromium as they drive it.
import { spawn } from 'node:child_process';
import {
  copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after } from 'node:test';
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

// Starts `wbforms design FILE` on a free port, in the environment Env. Resolves with the process, the address it
// prints (address, and its base and token), its standard error so far (a getter) and a promise
// of its exit; rejects when it ends or prints no address within 20 s.
export function startDesigner(wbforms, file, env = process.env) {
  const server = spawn(wbforms, ['design', file, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'], env });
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
  if (server && server.exitCode === null && server.signalCode === null) {
    // It keeps its unsaved changes beside the form as it ends: the folder goes after that.
    const ended = new Promise((resolve) => { server.once('exit', resolve); setTimeout(resolve, 5000); });
    server.kill('SIGTERM');
    await ended;
  }
  rmSync(work, { recursive: true, force: true });
}

// A copy of examples/order.dfm (and its logo) in Dir, as File; Edit may change its text first.
export function writeOrderForm(wbforms, dir, file = 'order.dfm', edit = (text) => text) {
  const examples = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../examples');
  mkdirSync(path.join(dir, 'images'), { recursive: true });
  const logo = path.resolve(path.dirname(wbforms), '../examples/images/logo.gif');
  if (existsSync(logo)) copyFileSync(logo, path.join(dir, 'images', 'logo.gif'));
  const target = path.join(dir, file);
  writeFileSync(target, edit(readFileSync(path.join(examples, 'order.dfm'), 'latin1')), 'latin1');
  return target;
}

// Once no change of the page is on its way.
export function settled(page) {
  return page.waitForFunction(() => document.documentElement.dataset.pending !== 'true');
}

// The form as the designer holds it, with every component's properties.
export async function formOf(designer) {
  return (await ask(designer, 'api/form')).json();
}

export function componentOf(form, name) {
  return form.components.find((c) => c.name === name);
}

export function propertyOf(component, name) {
  return component.properties.find((p) => p.name === name);
}

// Until Check (run in the page, and free to await the page's modules) gives something true, asked
// every 50 ms; raises when Timeout ms pass first. (waitForFunction takes the promise an async
// function gives for true at once.)
export async function until(page, check, arg = null, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(check, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`not so after ${timeout} ms: ${check.toString().slice(0, 120)}`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// A copy of the example order form in the designer, opened in chromium by open() (a file's
// `before`) and torn down after the file's tests.
export function orderFormSession(wbforms, label) {
  const session = { work: mkdtempSync(path.join(tmpdir(), `wbforms-designer-${label}-`)) };
  session.open = async () => {
    session.designer = await startDesigner(wbforms, writeOrderForm(wbforms, session.work));
    session.context = await launchChromium(path.join(session.work, 'profile'),
      { width: 1600, height: 1000 });
    session.page = await openDesigner(session.context, session.designer.address);
    return session;
  };
  after(() => tearDown(session.context, session.designer && session.designer.server, session.work));
  return session;
}
