// The page in every browser engine installed where the designer runs (chromium, Firefox,
// WebKit), measured by the server as `wbforms check --engine all` does. Starting three browsers
// takes seconds, so the server works in a thread of its own and this module asks how far it
// got until it is done; the designer answers everything else meanwhile. What departs in an
// engine is marked on the surface and listed with the engine's name; Fit all then fits for all
// of them at once, one step of undo.
import { api, send } from './connection.js';
import { select } from './selection.js';
import { placeFrame } from './surface.js';
import { say } from './status.js';

const $ = (selector) => document.querySelector(selector);

const kPoll = 400;
const engineNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };

let found = null;     // the server's last report of a finished check: {version, departures, ...}
let formVersion = 0;  // the form's version now
let working = false;

function progress(text) {
  const element = $('#engines-progress');
  element.textContent = text;
  element.hidden = !text;
}

function current() {
  return found !== null && found.version === formVersion;
}

// Whether the last check in every engine is of the form as it is and found departures: Fit all
// then fits for those engines.
export function departsInEngines() {
  return current() && found.departures.length > 0;
}

export function showEngineMarks() {
  const layer = $('#engine-layer');
  layer.replaceChildren();
  layer.classList.toggle('stale', !current());
  if (!found) return;
  for (const departure of found.departures) {
    const box = departure.content || departure.cell;
    if (!box) continue;
    const mark = document.createElement('div');
    mark.className = 'browser-box engine';
    mark.dataset.departs = departure.name;
    mark.dataset.engine = departure.engine;
    mark.title = `${engineNames[departure.engine]}: ${departure.text}`;
    placeFrame(mark, {
      left: found.left + box.x, top: found.top + box.y, width: box.w, height: box.h,
    });
    layer.append(mark);
  }
}

function showList() {
  const list = $('#engine-departures');
  list.replaceChildren();
  list.classList.toggle('stale', !current());
  if (!found) return;
  // A component's lines together, in the order the first engine lists them; each line says how
  // the component departs (the figures of its cell in the title).
  const order = [...new Set(found.departures.map((d) => d.name))];
  const grouped = [...found.departures].sort((a, b) => order.indexOf(a.name) - order.indexOf(b.name));
  for (const departure of grouped) {
    const item = document.createElement('li');
    item.dataset.name = departure.name;
    item.dataset.engine = departure.engine;
    item.textContent = `${engineNames[departure.engine]}: ${departure.text.split('; cell')[0]}`;
    item.title = `${departure.text} (click to select it)`;
    item.addEventListener('click', () => select([departure.name]));
    list.append(item);
  }
  if (departsInEngines()) $('#fit-all').disabled = false;
}

function summary(report) {
  const missing = report.missing.length ? ` ${report.missing.join(' ')}` : '';
  const engines = report.engines.map((name) => engineNames[name]).join(', ');
  const count = new Set(report.departures.map((d) => d.name)).size;
  const what = count === 0 ? `${engines}: every component shows as designed.`
    : `${engines}: ${count} component${count === 1 ? '' : 's'} depart${count === 1 ? 's' : ''}.`;
  return `${what}${missing}`;
}

// Asks until the server's thread is done; the report it ends with.
async function finished() {
  for (;;) {
    const report = await api('/api/engines');
    if (report.state !== 'running') return report;
    progress(`Engines: ${report.progress}…`);
    await new Promise((resolve) => { setTimeout(resolve, kPoll); });
  }
}

async function run(fit) {
  if (working) return null;
  working = true;
  $('#check-engines').disabled = true;
  progress('Engines: starting…');
  try {
    await api('/api/engines', { fit });
    const report = await finished();
    if (report.state === 'failed') {
      say(`The check in all engines failed: ${report.error}`, true);
      progress('');
      return null;
    }
    return report;
  } catch (error) {
    say(`The check in all engines failed: ${error.message}`, true);
    progress('');
    return null;
  } finally {
    working = false;
    $('#check-engines').disabled = false;
  }
}

export async function checkEngines() {
  const report = await run(false);
  if (!report) return;
  found = report;
  if (report.current) formVersion = report.version;
  progress(summary(report));
  showEngineMarks();
  showList();
}

// Fits for every engine of the last check at once and takes the fit in as one step, then
// checks again to show what is left.
export async function fitInEngines() {
  const report = await run(true);
  if (!report) return;
  try {
    const answer = await send('/api/engines/apply', {});
    const agrees = answer.agrees ? 'The page agrees with its design in every engine.' : '';
    say(`${answer.report.trim()} ${agrees}`.trim(), !answer.agrees);
  } catch (error) {
    say(error.message, true);
    return;
  }
  await checkEngines();
}

export function enginesChanged(version) {
  if (Number.isInteger(version)) formVersion = version;
  showEngineMarks();
  showList();
}

export function startEngines() {
  $('#check-engines').addEventListener('click', () => checkEngines());
}
