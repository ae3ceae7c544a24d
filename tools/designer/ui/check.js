// What the browser makes of the page. The live pane measures itself where it loads and hands the
// figures over with the version of the form it shows; the server judges them as `wbforms check`
// does, against the form as it is now, and a page of an older version is not judged at all. The
// components that depart are marked on the surface with the box the browser gives them and
// listed with their figures; fitting takes the same figures to the server, which changes the
// form by the check's rules.
import { api, send } from './connection.js';
import { select } from './selection.js';
import { placeFrame } from './surface.js';

const $ = (selector) => document.querySelector(selector);

let measurement = null;  // {version, figures}: what the list and the marks show
let judged = null;       // the server's judgement of it
let fitting = null;      // fitting all, round after round: {report}
let closings = 0;        // how often the page view was closed: a judgement asked before is void

function report(text, error = false) {
  const element = $('#fit-report');
  element.textContent = text;
  element.hidden = !text;
  element.classList.toggle('error', error);
}

// The browser's box: what shows of the component, or its cell when nothing shows in it.
export function showMarks() {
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

function showList() {
  const list = $('#departures-list');
  list.replaceChildren();
  const count = judged ? judged.departures.length : 0;
  $('#fit-all').disabled = count === 0 || fitting !== null;
  $('#departures').dataset.count = String(count);
  $('#departures').dataset.version = judged ? String(judged.version) : '';
  $('#departures-summary').textContent = !judged ? 'Not measured yet'
    : count === 0 ? 'The browser shows every component as designed'
      : `${count} component${count === 1 ? '' : 's'} the browser shows otherwise`;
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
  $('#browser-layer').classList.remove('stale');
  showMarks();
  showList();
}

// The form changed: the marks stand for the page before it until the new one is measured.
export function changed() {
  $('#browser-layer').classList.add('stale');
}

// Nothing is measured while the page view is closed, and what was on its way is dropped.
export function forget() {
  closings += 1;
  fitting = null;
  measurement = null;
  judged = null;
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
  if (answer.again) return;  // on with the next measurement
  const done = answer.agrees ? `${fitting.report}The page agrees with its design.` : fitting.report;
  fitting = null;
  showList();
  report(done.trim(), !answer.agrees);
}

export function start() {
  window.addEventListener('message', (event) => {
    const data = event.data;
    if (event.source !== $('#live-frame').contentWindow || !data ||
        typeof data.wbformsMeasure !== 'string' || !Number.isInteger(data.version) ||
        $('#live').classList.contains('collapsed')) return;
    measured(data.version, data.wbformsMeasure);
  });
  $('#fit-all').addEventListener('click', () => fitAll());
  showList();
}
