// The connection to the designer's server. Changes go out one at a time, in the order they were
// made; moves by the keyboard that wait behind a change in flight are added up into one
// request, so holding an arrow key never piles up requests nor loses a press. What the server
// answers while more changes wait is kept and handed on once they all are answered, so that a
// late answer never takes back a move the page has already shown.
//
// Every request carries the run's access token, which the address the command printed holds
// (and keeps holding: a reload finds it there), and the name of this page (this tab), which has
// undo of its own and keeps its name over a reload. Every change carries the version of the
// form the page last heard of: the server refuses one that touches what another page changed
// since, and answers the others with what the page missed. What other pages change reaches this
// one through catchUp(), queued behind its own changes.

export const token = new URLSearchParams(window.location.search).get('token') || '';

function pageName() {
  let name = sessionStorage.getItem('wbforms-page');
  if (!name) {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    name = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
    sessionStorage.setItem('wbforms-page', name);
  }
  return name;
}

export const page = pageName();

// An address the page's pictures load from: an image sends no header, so the token goes along.
export function withToken(url) {
  return `${url}${url.includes('?') ? '&' : '?'}token=${encodeURIComponent(token)}`;
}

let seen = null;  // the version of the form this page last heard of

export function seenVersion() {
  return seen;
}

export async function api(path, body) {
  const headers = { 'X-Wbforms-Token': token, 'X-Wbforms-Page': page };
  const options = body === undefined ? { headers } : {
    method: 'POST',
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  };
  const response = await fetch(path, options);
  let data = null;
  try {
    data = await response.json();
  } catch {
    data = { error: `the designer answered ${response.status} ${response.statusText}` };
  }
  if (!response.ok) {
    const error = new Error(data.error || `the designer answered ${response.status}`);
    error.status = response.status;
    error.data = data;
    throw error;
  }
  if (data && data.state && Number.isInteger(data.state.version)) seen = data.state.version;
  return data;
}

const waiting = [];   // {path, body, get, resolve, reject}
let busy = false;
const nothingSettled = () => ({
  touched: new Map(), removed: new Set(), repainted: new Set(), elsewhere: new Set(), state: null,
  reload: false,
});
let settled = nothingSettled();
let onSettled = () => {};
let onRefused = () => {};

// Settled(changes) gets what the server answered once no change waits (changes.elsewhere: the
// components another page changed; changes.reload: the page must read the whole form);
// refused(error) a change the server refused (error.data holds the server's answer).
export function listen(settledHandler, refusedHandler) {
  onSettled = settledHandler;
  onRefused = refusedHandler;
}

export function pending() {
  return busy || waiting.length > 0;
}

function keep(answer) {
  const change = answer.change || {};
  if (change.reload) settled.reload = true;
  for (const component of change.touched || []) {
    settled.touched.set(component.name, component);
    settled.removed.delete(component.name);
  }
  for (const name of change.removed || []) {
    settled.touched.delete(name);
    settled.removed.add(name);
  }
  for (const name of change.repainted || []) settled.repainted.add(name);
  for (const name of change.elsewhere || []) settled.elsewhere.add(name);
  settled.state = answer.state || settled.state;
}

function handOn() {
  const done = settled;
  settled = nothingSettled();
  onSettled(done);
}

// A change refused because another page changed what it touches, as against a save that asks
// first or a fit of a page measured before.
function stale(error) {
  return error.status === 409 && Array.isArray(error.data.changed);
}

// The document says whether changes are on their way, for the status line and for scripts that
// wait for the designer to settle.
let holds = 0;
function showBusy(value) {
  busy = value;
  document.documentElement.dataset.pending = String(busy || holds > 0);
}

// The page counts as busy while Task runs (reading the form back after a refusal).
export async function hold(task) {
  holds += 1;
  showBusy(busy);
  try {
    return await task();
  } finally {
    holds -= 1;
    showBusy(busy);
  }
}

async function ask(request) {
  if (request.get) return api(request.path());
  const body = seen === null ? request.body : { ...request.body, base: seen };
  return api(request.path, body);
}

// A change's promise gives its answer once the page has taken the answers in, when no change
// waits any more: what the caller does next with the answer (selecting what the change made)
// finds the page holding it, also when other changes were queued behind it.
async function pump() {
  if (busy) return;
  showBusy(true);
  const answered = [];
  while (waiting.length > 0) {
    const request = waiting.shift();
    try {
      const answer = await ask(request);
      keep(answer);
      answered.push(() => request.resolve(answer));
    } catch (error) {
      request.reject(error);
      if (error.status !== 409 || stale(error)) onRefused(error);
    }
  }
  showBusy(false);
  try {
    handOn();
  } finally {
    for (const resolve of answered) resolve();
  }
}

// Sends a change after every change made before it; the promise gives the server's answer.
export function send(path, body) {
  return new Promise((resolve, reject) => {
    waiting.push({ path, body, resolve, reject });
    pump();
  });
}

// What other pages changed since this one last heard of the form, in turn with this page's own
// changes; asked once however often the news comes while it waits.
export function catchUp() {
  if (waiting.some((request) => request.get)) return;
  const request = { get: true, path: () => `/api/changes?since=${seen}`, resolve() {}, reject() {} };
  waiting.push(request);
  pump();
}

// A move or resize by the keyboard: added to the same kind of move still waiting to be sent.
export function nudge(names, delta) {
  const key = names.join('\n');
  const last = waiting[waiting.length - 1];
  if (last && last.path === '/api/nudge' && last.key === key) {
    for (const field of ['dx', 'dy', 'dw', 'dh']) last.body[field] += delta[field] || 0;
    return last.promise;
  }
  const request = {
    path: '/api/nudge',
    key,
    body: { names, dx: delta.dx || 0, dy: delta.dy || 0, dw: delta.dw || 0, dh: delta.dh || 0 },
  };
  request.promise = new Promise((resolve, reject) => {
    request.resolve = resolve;
    request.reject = reject;
  });
  request.promise.catch(() => {});
  waiting.push(request);
  pump();
  return request.promise;
}
