// What the browser makes of the page. The live pane shows the page once the user pauses (not
// for every key press: a large page takes the browser a while to lay out), measures itself
// where it loads and hands the figures over with the version of the form it shows; the server
// judges them as `wbforms check` does, against the form as it is now, and a page of an older
// version is not judged at all. The components that depart are marked on the surface with the
// box the browser gives them and listed with their figures; fitting takes the same figures to
// the server, which changes the form by the check's rules.
import { api, send, pending } from './connection.js';
import { select } from './selection.js';
import { placeFrame } from './surface.js';
import { departsInEngines, enginesChanged, fitInEngines, showEngineMarks, startEngines } from './engines.js';

const $ = (selector) => document.querySelector(selector);

// How long the form must rest before the page is shown and measured again.
const kPause = 600;

let viewAddress = '';    // where the page loads from: /api/view/KEY/
let loads = 0;           // a number for each load of the page
let shownVersion = 0;    // the version of the form the form's state says
let measurement = null;  // {version, figures}: what the list and the marks show
let judged = null;       // the server's judgement of it
let fitting = null;      // fitting all, round after round: {report}
let closings = 0;        // how often the page view was closed: a judgement asked before is void
const waiters = [];      // {version, resolve}: fits that wait for the figures of a version

function report(text, error = false) {
  const element = $('#fit-report');
  element.textContent = text;
  element.hidden = !text;
  element.classList.toggle('error', error);
}

function collapsed() {
  return $('#live').classList.contains('collapsed');
}

// The browser's box: what shows of the component, or its cell when nothing shows in it.
export function showMarks() {
  showEngineMarks();
  const layer = $('#browser-layer');
  layer.replaceChildren();
  if (!judged) return;
  for (const departure of judged.departures) {
    const box = departure.content || departure.cell;
    if (!box) continue;
    const mark = document.createElement('div');
    mark.className = 'browser-box';
    mark.dataset.departs = departure.name;
    mark.title = departure.text;
    placeFrame(mark, {
      left: judged.left + box.x, top: judged.top + box.y, width: box.w, height: box.h,
    });
    layer.append(mark);
  }
}

function entry(departure) {
  const item = document.createElement('li');
  item.dataset.name = departure.name;
  item.classList.toggle('cause', departure.cause);
  const text = document.createElement('span');
  text.className = 'departure';
  text.textContent = departure.text;
  text.title = 'Select it';
  text.addEventListener('click', () => select([departure.name]));
  const fit = document.createElement('button');
  fit.type = 'button';
  fit.textContent = 'Fit';
  fit.title = `Make ${departure.name} agree with the browser (one step of undo)`;
  fit.addEventListener('click', () => fitOne(departure.name));
  item.append(text, fit);
  return item;
}

function stale() {
  return judged !== null && judged.version !== shownVersion;
}

function showSummary() {
  const count = judged ? judged.departures.length : 0;
  const summary = !judged ? 'Not measured yet'
    : count === 0 ? 'The browser shows every component as designed'
      : `${count} component${count === 1 ? '' : 's'} the browser shows otherwise`;
  $('#departures-summary').textContent = stale() ? `${summary} (before the last change: measuring again once you pause)`
    : summary;
  $('#departures').classList.toggle('stale', stale());
}

function showList() {
  const list = $('#departures-list');
  list.replaceChildren();
  const count = judged ? judged.departures.length : 0;
  $('#fit-all').disabled = (count === 0 && !departsInEngines()) || fitting !== null;
  $('#departures').dataset.count = String(count);
  $('#departures').dataset.version = judged ? String(judged.version) : '';
  showSummary();
  if (!judged) return;
  // What needs a larger cell first: fitting it puts the others back in place.
  const causes = judged.departures.filter((departure) => departure.cause);
  const moved = judged.departures.filter((departure) => !departure.cause);
  for (const departure of [...causes, ...moved]) list.append(entry(departure));
  for (const note of judged.notes) {
    const item = document.createElement('li');
    item.className = 'note';
    item.textContent = note;
    list.append(item);
  }
}

function show(answer) {
  judged = answer;
  $('#browser-layer').classList.toggle('stale', stale());
  showMarks();
  showList();
}

// --- Loading the page ------------------------------------------------------------------------

function liveAddress() {
  loads += 1;
  return `${viewAddress}live.html?load=${loads}`;
}

// The page is shown again once nothing has changed for a moment and no change is on its way.
let pauseTimer = 0;
function whenPaused() {
  clearTimeout(pauseTimer);
  pauseTimer = setTimeout(() => {
    if (pending()) whenPaused();
    else loadLive();
  }, kPause);
}

function loadLive() {
  if (!viewAddress || collapsed()) return;
  $('#live-frame').src = liveAddress();
}

// A frame of its own measures the page for a fit while the page view is closed: out of sight,
// but laid out as the page view would be.
function measuringFrame() {
  let frame = $('#measure-frame');
  if (!frame) {
    frame = document.createElement('iframe');
    frame.id = 'measure-frame';
    frame.title = 'The page, measured for a fit';
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    document.body.append(frame);
  }
  return frame;
}

// The form changed (version: its new version): the marks stand for the page before it until the
// new one is measured, once the user pauses.
export function changed(version) {
  if (Number.isInteger(version)) shownVersion = version;
  enginesChanged(version);
  $('#browser-layer').classList.add('stale');
  showSummary();
  whenPaused();
}

export function opened() {
  whenPaused();
}

// Nothing is measured while the page view is closed, and what was on its way is dropped.
export function forget() {
  closings += 1;
  fitting = null;
  measurement = null;
  judged = null;
  clearTimeout(pauseTimer);
  show(null);
}

async function measured(version, figures) {
  const asked = closings;
  let answer;
  try {
    answer = await api('/api/measure', { version, figures });
  } catch (error) {
    if (asked === closings) report(`The page cannot be measured: ${error.message}`, true);
    return;
  }
  if (answer.stale || asked !== closings) return;  // a newer page is on its way, or none
  measurement = { version, figures };
  show(answer);
  if (fitting) fitAll(true);
}

// --- Fitting ---------------------------------------------------------------------------------

// The figures of the page at Version, measured now: by the page view when it is open, else by
// a frame of its own; nothing when the form moves on first.
function figuresOf(version) {
  if (measurement && measurement.version === version) return Promise.resolve(measurement.figures);
  return new Promise((resolve) => {
    waiters.push({ version, resolve });
    clearTimeout(pauseTimer);
    if (collapsed()) measuringFrame().src = liveAddress();
    else loadLive();
    setTimeout(() => resolve(null), 20000);
  });
}

function handOver(version, figures) {
  for (let i = waiters.length - 1; i >= 0; i -= 1) {
    if (waiters[i].version > version) continue;
    waiters[i].resolve(waiters[i].version === version ? figures : null);
    waiters.splice(i, 1);
  }
}

// New components agree with the browser the designer runs in, as part of the step that made
// them. This is the one place that decides how: a designer that fits for other browsers too
// changes this function alone.
export async function fitForBrowser(names, version) {
  const figures = await figuresOf(version);
  if (!figures) return;
  try {
    await send('/api/fit', { version, figures, names, join: true });
  } catch {
    // The form moved on before the fit: the component stays as it was dropped.
  }
}

async function fitOne(name) {
  if (!measurement) return;
  try {
    const answer = await send('/api/fit', { ...measurement, names: [name] });
    report(answer.report.trim());
  } catch (error) {
    report(error.status === 409 ? 'The page changed since it was measured: fit it again once it is'
      : error.message, true);
  }
}

// Every round is fitted on a new measurement of what the last one made, and joins its step of
// undo, until nothing departs or nothing more can change.
async function fitAll(again = false) {
  if (!measurement) return;
  if (!again) fitting = { report: '' };
  $('#fit-all').disabled = true;
  let answer;
  try {
    answer = await send('/api/fit', { ...measurement, all: true, again });
  } catch (error) {
    fitting = null;
    showList();
    report(error.message, true);
    return;
  }
  if (!fitting) return;  // the page view was closed meanwhile
  fitting.report += answer.report;
  if (answer.again) {
    loadLive();  // on with the next measurement, at once
    return;
  }
  const done = answer.agrees ? `${fitting.report}The page agrees with its design.` : fitting.report;
  fitting = null;
  showList();
  report(done.trim(), !answer.agrees);
}

export function start(address) {
  viewAddress = address;
  window.addEventListener('message', (event) => {
    const data = event.data;
    const live = event.source === $('#live-frame').contentWindow;
    const measuring = $('#measure-frame') && event.source === $('#measure-frame').contentWindow;
    if ((!live && !measuring) || !data || typeof data.wbformsMeasure !== 'string' ||
        !Number.isInteger(data.version)) return;
    handOver(data.version, data.wbformsMeasure);
    if (live && !collapsed()) measured(data.version, data.wbformsMeasure);
  });
  // After a check in every engine that found departures, Fit all fits for all those engines.
  $('#fit-all').addEventListener('click', () => (departsInEngines() ? fitInEngines() : fitAll()));
  startEngines();
  showList();
}
