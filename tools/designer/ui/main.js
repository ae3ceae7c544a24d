// The designer's page: wires the modules to the toolbar, the keyboard and the server's answers.
import { api, listen, send, nudge, hold } from './connection.js';
import { form, load, onModel, settle, get, place } from './state.js';
import { onSelection, select, selected, topSelected, prune, primary } from './selection.js';
import { update, showSelection, setZoom, setGrid, view } from './surface.js';
import * as pointer from './pointer.js';
import { setPages, arm, toggleListView } from './palette.js';
import { showInspector, colourNames } from './inspector.js';
import { showTree, showTreeSelection } from './tree.js';
import * as history from './history.js';
import { align, distribute } from './layout.js';
import * as check from './check.js';

const $ = (selector) => document.querySelector(selector);
let reload = false;

function say(text, error = false) {
  const message = $('#message');
  message.textContent = text;
  message.classList.toggle('error', error);
}

function showState() {
  const state = form.state;
  $('#file').textContent = form.file;
  $('#modified').textContent = state.modified ? 'modified' : state.exists ? 'saved' : 'new file';
  $('#undo').disabled = !state.canUndo;
  $('#redo').disabled = !state.canRedo;
  $('#recovery').hidden = !state.recovery;
  $('#recovery-file').textContent = state.recovery || '';
}

// The live view shows the page once the changes settle, not for each of them. It loads from
// the view address, which needs no token: it runs sandboxed and could not send one.
let liveTimer = 0;
let liveVersion = 0;
let liveAddress = '';  // the view address: /api/view/KEY/
function showLive() {
  clearTimeout(liveTimer);
  liveTimer = setTimeout(() => {
    liveVersion += 1;
    if (liveAddress && !$('#live').classList.contains('collapsed'))
      $('#live-frame').src = `${liveAddress}live.html?version=${liveVersion}`;
  }, 150);
}

async function reloadForm() {
  load(await api('/api/form'));
}

function onSettled(changes) {
  if (reload) {
    reload = false;
    hold(reloadForm).catch((error) => say(error.message, true));
    return;
  }
  settle(changes);
  if (changes.elsewhere.size) say(`Changed in another page: ${[...changes.elsewhere].join(', ')}`);
  else if (changes.repainted.size) say(`Repainted ${[...changes.repainted].join(', ')}`);
}

// A refused change is taken back on the page: it shows the form as the server holds it.
function onRefused(message) {
  say(message, true);
  reload = true;
}

async function save(overwrite = false) {
  try {
    const answer = await send('/api/save', { overwrite });
    form.state = answer.state;
    showState();
    say(`Saved ${form.file}`);
  } catch (error) {
    if (error.status === 409 && window.confirm(`${error.message}. Save over it?`)) return save(true);
    say(error.status === 409 ? `Not saved: ${error.message}` : error.message, true);
  }
  return undefined;
}

async function recovery(recover) {
  try {
    const answer = await send('/api/recovery', { recover });
    form.state = answer.state;
    showState();
    say(recover ? 'Recovered the changes that were not saved' : 'Discarded the changes that were not saved');
  } catch (error) {
    say(error.message, true);
  }
}

// Arrow: 1 pixel; Shift+Arrow: a grid step; Ctrl or Alt with them: sizes instead of moving.
function arrow(event) {
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const step = steps[event.key];
  const names = topSelected();
  if (!step || !names.length) return false;
  const amount = event.shiftKey ? view.grid : 1;
  const size = event.ctrlKey || event.altKey || event.metaKey;
  const [x, y] = [step[0] * amount, step[1] * amount];
  for (const name of names) {
    const component = get(name);
    if (size && !component.control) continue;
    place(name, size
      ? { width: Math.max(component.width + x, 0), height: Math.max(component.height + y, 0) }
      : { left: component.left + x, top: component.top + y });
  }
  nudge(names, size ? { dw: x, dh: y } : { dx: x, dy: y });
  return true;
}

const shortcuts = {
  'ctrl+s': () => save(),
  'ctrl+z': history.undo,
  'ctrl+y': history.redo,
  'ctrl+shift+z': history.redo,
  'ctrl+c': history.copy,
  'ctrl+x': history.cut,
  'ctrl+v': () => history.paste(),
  'ctrl+d': history.duplicate,
  'ctrl+a': () => select(topSelected().length ? children(get(topSelected()[0]).parent) : children(form.name)),
  'delete': history.remove,
  'escape': () => { arm(null); select([]); },
  'f1': toggleHelp,
  '?': toggleHelp,
  'ctrl+=': () => zoom(view.zoom * 1.25),
  'ctrl+-': () => zoom(view.zoom / 1.25),
  'ctrl+0': () => zoom(1),
};

function zoom(value) {
  setZoom(value);
  check.showMarks();
}

function children(parent) {
  return [...form.byName.values()].filter((c) => c.parent === parent && c.control).map((c) => c.name);
}

function keyName(event) {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key.toLowerCase();
  const parts = [];
  if (event.ctrlKey || event.metaKey) parts.push('ctrl');
  if (event.shiftKey && key.length > 1) parts.push('shift');
  if (event.shiftKey && key === 'z') parts.push('shift');
  parts.push(key === '+' ? '=' : key);
  return parts.join('+');
}

function onKey(event) {
  const editing = event.target.closest('input, textarea, select');
  const name = keyName(event);
  if (name === 'ctrl+s') {
    event.preventDefault();
    if (editing) editing.blur();
    save();
    return;
  }
  if (editing) return;
  if (arrow(event)) {
    event.preventDefault();
    return;
  }
  const command = shortcuts[name];
  if (command) {
    event.preventDefault();
    command();
  }
}

function toggleHelp() {
  $('#help').hidden = !$('#help').hidden;
}

function button(id, action) {
  $(id).addEventListener('click', action);
}

function wireToolbar() {
  button('#undo', history.undo);
  button('#redo', history.redo);
  button('#delete', history.remove);
  button('#save', () => save());
  button('#copy', history.copy);
  button('#cut', history.cut);
  button('#paste', () => history.paste());
  button('#duplicate', history.duplicate);
  button('#help-button', toggleHelp);
  button('#help-close', toggleHelp);
  button('#pointer', () => arm(null));
  button('#palette-view', toggleListView);
  button('#recover', () => recovery(true));
  button('#discard', () => recovery(false));
  for (const element of document.querySelectorAll('[data-align]'))
    element.addEventListener('click', () => align(element.dataset.align));
  for (const element of document.querySelectorAll('[data-distribute]'))
    element.addEventListener('click', () => distribute(element.dataset.distribute));
  for (const element of document.querySelectorAll('[data-order]'))
    element.addEventListener('click', () => history.reorder(element.dataset.order));
  $('#zoom').addEventListener('change', () => zoom(Number($('#zoom').value) / 100));
  $('#grid-size').addEventListener('change', () => setGrid(Number($('#grid-size').value)));
  $('#snap').addEventListener('change', () => { view.snap = $('#snap').checked; });
  $('#show-grid').addEventListener('change', () => {
    view.showGrid = $('#show-grid').checked;
    $('#surface').classList.toggle('grid', view.showGrid);
  });
  button('#live-toggle', () => {
    const collapsed = $('#live').classList.toggle('collapsed');
    $('#live-toggle').textContent = collapsed ? '\u25c0 Page' : 'Page \u25b6';
    if (collapsed) check.forget();
    else showLive();
  });
}

// The live pane is as wide as the splitter beside it is dragged.
function wireSplitter() {
  const splitter = $('#splitter');
  splitter.addEventListener('mousedown', (event) => {
    event.preventDefault();
    const move = (e) => {
      const width = Math.max(160, Math.min(window.innerWidth - 300, window.innerWidth - e.clientX));
      $('#live').style.width = `${width}px`;
    };
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  });
}

function wireModel() {
  onModel((what) => {
    prune();
    update(what);
    if (what.structure) showTree();
    if (!what.local) {
      showState();
      check.changed();
      showLive();
    }
    if (what.all || what.names.includes(primary())) showInspector();
  });
  onSelection(() => {
    showSelection();
    showTreeSelection();
    showInspector();
    $('#delete').disabled = selected().length === 0;
  });
  listen(onSettled, onRefused);
}

async function start() {
  for (const name of colourNames) $('#colour-names').append(new Option(name));
  wireToolbar();
  wireSplitter();
  wireModel();
  pointer.start();
  check.start();
  document.addEventListener('keydown', onKey);
  try {
    liveAddress = (await api('/api/session')).view;
    setPages((await api('/api/palette')).pages);
    await reloadForm();
    setGrid(view.grid);
    $('#delete').disabled = true;
    document.body.dataset.ready = 'true';
  } catch (error) {
    say(`The designer cannot be reached: ${error.message}`, true);
  }
}

start();
