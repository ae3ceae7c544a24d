// The designer's page: wires the modules to the toolbar, the keyboard and the server's answers.
import { api, listen, nudge, hold, catchUp, seenVersion } from './connection.js';
import { form, load, onModel, settle, get, place, revertLocal, children as childrenOf } from './state.js';
import { onSelection, select, selected, topSelected, prune } from './selection.js';
import { update, showSelection, setZoom, setGrid, view, zoomLevels, viewMoved } from './surface.js';
import * as pointer from './pointer.js';
import { setPages, arm, toggleListView } from './palette.js';
import { showInspector, colourNames, sendWithReferences } from './inspector.js';
import { showTree, patchTree, showTreeSelection, startTree } from './tree.js';
import * as history from './history.js';
import { align, distribute } from './layout.js';
import * as check from './check.js';
import { follow } from './follow.js';
import { say, succeeded } from './status.js';
import * as files from './files.js';
import { startMenu, selectionCount, selectionHolds } from './menu.js';

const $ = (selector) => document.querySelector(selector);

function showState() {
  const state = form.state;
  $('#file').textContent = state.file || form.file;
  $('#modified').textContent = state.modified ? 'modified' : state.exists ? 'saved' : 'new file';
  $('#undo').disabled = !state.canUndo;
  $('#undo').title = state.canUndo ? `Undo: ${state.undo} (Ctrl+Z)` : 'Nothing of this page to undo (Ctrl+Z)';
  $('#redo').disabled = !state.canRedo;
  $('#redo').title = state.canRedo ? `Redo: ${state.redo} (Ctrl+Y)` : 'Nothing of this page to redo (Ctrl+Y)';
  files.showRecoveries(state.recoveries);
  files.showDisk(state.disk);
}

// The places of the components; the inspector asks for the properties of what it shows.
// What reading the file said of it (text that looks like UTF-8 on a page that does not declare
// it) stands on the message line, as the commands say it on standard error.
async function reloadForm() {
  load(await api('/api/form?places=1'));
  if (form.state.warning) say(`Warning: ${form.state.warning}`);
}

function onSettled(changes) {
  if (changes.reload) {
    hold(reloadForm).catch((error) => say(error.message, true));
    return;
  }
  settle(changes);
  if (changes.elsewhere.size) say(`Changed in another page: ${[...changes.elsewhere].join(', ')}`);
  else if (changes.repainted.size) succeeded(`Repainted ${[...changes.repainted].join(', ')}`);
  else if (changes.touched.size || changes.removed.size) succeeded();
}

// A text beyond Latin-1: the character can be written as a reference in the mark-up. (Where
// a page can be UTF-8, switching it to UTF-8 is the other way out, offered here beside it.)
function waysOut(refused) {
  if (!refused.character) return [];
  return [{
    label: `Write it as &#${refused.code};`,
    title: 'Write every character a Latin-1 page cannot hold as a character reference, which the browser shows as the character',
    run: sendWithReferences,
  }];
}

// A refused change is taken back on the page: what it moved goes back, and a change refused
// because another page changed the same components brings their changes.
function onRefused(error) {
  revertLocal();
  say(error.message, true, waysOut(error.data || {}));
  if (error.status === 409) catchUp();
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
      ? { width: component.width + x, height: component.height + y }
      : { left: component.left + x, top: component.top + y });
  }
  nudge(names, size ? { dw: x, dh: y } : { dx: x, dy: y });
  return true;
}

function children(parent) {
  return childrenOf(parent).map((component) => component.name);
}

function zoomStep(direction) {
  const percent = Math.round(view.zoom * 100);
  const next = direction > 0 ? zoomLevels.find((level) => level > percent)
    : [...zoomLevels].reverse().find((level) => level < percent);
  if (next) zoom(next / 100);
}

function zoom(value) {
  setZoom(value);
  check.showMarks();
}

function escape() {
  if (!$('#help').hidden) {
    $('#help').hidden = true;
    return;
  }
  arm(null);
  select([]);
}

const shortcuts = {
  'ctrl+s': () => files.save(),
  'ctrl+shift+s': () => files.saveAs(),
  'ctrl+o': () => files.showOpen(),
  'ctrl+z': history.undo,
  'ctrl+y': history.redo,
  'ctrl+shift+z': history.redo,
  'ctrl+c': history.copy,
  'ctrl+x': history.cut,
  'ctrl+d': history.duplicate,
  'ctrl+a': () => select(topSelected().length ? children(get(topSelected()[0]).parent) : children(form.name)),
  'delete': history.remove,
  'escape': escape,
  'f1': toggleHelp,
  '?': toggleHelp,
  'ctrl+=': () => zoomStep(1),
  'ctrl+-': () => zoomStep(-1),
  'ctrl+0': () => zoom(1),
};

function keyName(event) {
  const key = event.key.toLowerCase();
  const parts = [];
  if (event.ctrlKey || event.metaKey) parts.push('ctrl');
  if (event.shiftKey && (key.length > 1 || key === 'z' || key === 's')) parts.push('shift');
  parts.push(key === '+' ? '=' : key);
  return parts.join('+');
}

function onKey(event) {
  const editing = event.target.closest('input, textarea, select');
  const name = keyName(event);
  if (name === 'ctrl+s' || name === 'ctrl+shift+s') {
    event.preventDefault();
    if (editing) editing.blur();
    shortcuts[name]();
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

// Ctrl+V brings the clipboard's text with it, without asking the browser for it.
function onPaste(event) {
  if (event.target.closest('input, textarea, select')) return;
  event.preventDefault();
  history.paste(event.clipboardData.getData('text/plain'));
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
  button('#save', () => files.save());
  button('#save-as', () => files.saveAs());
  button('#open', () => files.showOpen());
  button('#copy', history.copy);
  button('#cut', history.cut);
  button('#paste', () => history.paste());
  button('#duplicate', history.duplicate);
  button('#help-button', toggleHelp);
  button('#help-close', toggleHelp);
  button('#pointer', () => arm(null));
  button('#palette-view', toggleListView);
  for (const element of document.querySelectorAll('[data-align]'))
    element.addEventListener('click', () => align(element.dataset.align));
  for (const element of document.querySelectorAll('[data-distribute]'))
    element.addEventListener('click', () => distribute(element.dataset.distribute));
  for (const element of document.querySelectorAll('[data-order]'))
    element.addEventListener('click', () => history.reorder(element.dataset.order));
  const zoomBox = $('#zoom');
  zoomBox.replaceChildren(...zoomLevels.map((level) => new Option(`${level}%`, String(level))));
  zoomBox.value = '100';
  zoomBox.addEventListener('change', () => zoom(Number(zoomBox.value) / 100));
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
    else check.opened();
  });
}

// The live pane is as wide as the splitter beside it is dragged, and never wider than the
// window leaves room for (the style sheet narrows it with the window).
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
      viewMoved();
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  });
}

function wireMenu() {
  const some = () => selectionCount() > 0;
  const several = () => selectionCount() > 1;
  startMenu([
    { label: 'Cut', keys: 'Ctrl+X', run: history.cut, when: some },
    { label: 'Copy', keys: 'Ctrl+C', run: history.copy, when: some },
    { label: 'Paste', keys: 'Ctrl+V', run: () => history.paste() },
    { label: 'Duplicate', keys: 'Ctrl+D', run: history.duplicate, when: some },
    { label: 'Delete', keys: 'Del', run: history.remove, when: some },
    null,
    { label: 'Bring to front', run: () => history.reorder('front'), when: some },
    { label: 'Bring forward', run: () => history.reorder('forward'), when: some },
    { label: 'Send backward', run: () => history.reorder('backward'), when: some },
    { label: 'Send to back', run: () => history.reorder('back'), when: some },
    null,
    { label: 'Align left edges', run: () => align('left'), when: several },
    { label: 'Align tops', run: () => align('top'), when: several },
    { label: 'Make same size', run: () => align('size'), when: several },
    null,
    { label: 'Select all in the container', keys: 'Ctrl+A', run: shortcuts['ctrl+a'] },
    { label: 'Select the children', run: () => select(children(topSelected()[0])),
      when: () => selectionCount() === 1 && selectionHolds((c) => c.acceptsControls) },
  ]);
}

function wireModel() {
  onModel((what) => {
    update(what);
    if (what.all) showTree();
    else if (what.structure) patchTree(what);
    prune();
    if (!what.local) {
      showState();
      if (!what.reverted) check.changed(form.state.version);
    }
    const shown = selected().length ? selected() : [form.name];
    if (what.all || what.names.some((name) => shown.includes(name))) showInspector();
  });
  onSelection(() => {
    showSelection();
    showTreeSelection();
    showInspector();
    $('#delete').disabled = selected().length === 0;
  });
  listen(onSettled, onRefused);
}

// Another page changed the form: this one asks what, in turn with its own changes.
function onNews(news) {
  if (news.version > (seenVersion() || 0)) catchUp();
  files.showDisk(news.disk);
}

async function start() {
  for (const name of colourNames) $('#colour-names').append(new Option(name));
  wireToolbar();
  wireSplitter();
  wireModel();
  wireMenu();
  startTree();
  files.startFiles(reloadForm);
  pointer.start();
  document.addEventListener('keydown', onKey);
  document.addEventListener('paste', onPaste);
  $('#workspace').addEventListener('scroll', viewMoved, { passive: true });
  window.addEventListener('resize', viewMoved);
  try {
    check.start((await api('/api/session')).view);
    setPages((await api('/api/palette')).pages);
    await reloadForm();
    setGrid(view.grid);
    $('#delete').disabled = true;
    follow(onNews);
    check.opened();
    document.body.dataset.ready = 'true';
  } catch (error) {
    say(`The designer cannot be reached: ${error.message}`, true);
  }
}

start();
