// The browser both example-server tests use: Debian's chromium through playwright-core, with a
// profile of its own, started before a file's tests and closed after them.
import { after, before } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

// Registers the start and the end of the browser; newPage opens a page in it.
export function sharedBrowser() {
  let context;
  let userDataDir;
  before(async () => {
    userDataDir = mkdtempSync(join(tmpdir(), 'wbforms-chromium-'));
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    context.setDefaultTimeout(15000);
  });
  after(async () => {
    await context?.close();
    if (userDataDir) rmSync(userDataDir, { recursive: true, force: true });
  });
  return { newPage: () => context.newPage() };
}
