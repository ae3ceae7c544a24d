// The design surface: a box for every control over the painted preview, nested as the controls
// are, in child order. A change moves, adds or takes away only the boxes of the components it
// touched; only reading the whole form builds them all.
import { form, formComponent, get, children, nonVisual, origin, depth, settled } from './state.js';
import { selected } from './selection.js';
import { paletteIcon } from './palette.js';
import { paintPicture, repaintPicture, paintedAtOtherSize, forget, forgetAll } from './pictures.js';

const $ = (selector) => document.querySelector(selector);
const boxes = new Map();  // name -> element

// The zoom levels the zoom box offers; Ctrl+= and Ctrl+- step through them.
export const zoomLevels = [50, 67, 75, 90, 100, 125, 150, 200, 300, 400];

export const view = {
  zoom: 1,
  grid: 8,
  snap: true,
  showGrid: true,
};

export function surfaceElement() {
  return $('#surface');
}

// A point of the pointer in form pixels.
export function pointOnSurface(event) {
  const box = $('#surface').getBoundingClientRect();
  return {
    x: Math.round((event.clientX - box.left) / view.zoom),
    y: Math.round((event.clientY - box.top) / view.zoom),
  };
}

// The one grid: the form's, in form pixels, whatever container a component lies in.
export function snapped(value) {
  return view.snap ? Math.round(value / view.grid) * view.grid : value;
}

// A control's box holds its picture once it comes into view, and its name where there are no
// pictures: a form of thousands of controls builds no more than it shows.
function makeBox(component) {
  const box = document.createElement('div');
  box.dataset.name = component.name;
  if (component.control) {
    box.className = component.acceptsControls ? 'component container' : 'component';
    if (!form.preview) {
      const label = document.createElement('span');
      label.className = 'label';
      label.textContent = component.name;
      box.append(label);
    }
  } else {
    box.className = 'nonvisual';
    box.title = `${component.name}: ${component.class}`;
    box.append(paletteIcon(component.class));
  }
  placeBox(box, component);
  boxes.set(component.name, box);
  return box;
}

// Placed by a translation, not by left and top: moving a box then costs no layout of its
// siblings, however many there are.
function placeBox(box, component) {
  box.style.transform = `translate(${component.left}px, ${component.top}px)`;
  if (component.control) {
    box.style.width = `${Math.max(component.width, 0)}px`;
    box.style.height = `${Math.max(component.height, 0)}px`;
  }
}

function addTree(parentBox, name) {
  const made = [];
  for (const child of children(name)) {
    const box = makeBox(child);
    made.push(box);
    addTree(box, child.name);
  }
  parentBox.append(...made);
}

// Every box anew: the form was read whole.
function rebuild() {
  const overlay = $('#overlay');
  for (const box of boxes.values()) if (box !== overlay) box.remove();
  boxes.clear();
  const own = formComponent();
  overlay.dataset.name = own.name;
  boxes.set(own.name, overlay);
  addTree(overlay, own.name);
  // Non-visual components lie over every control, as their icons do in the designer.
  overlay.append(...nonVisual().map(makeBox));
}

// The box of a touched component where its parent's children put it: before the box of the
// sibling after it. Non-visual components stay over every control.
function putBox(component) {
  let box = boxes.get(component.name);
  if (!box) box = makeBox(component);
  else placeBox(box, component);
  const overlay = $('#overlay');
  if (!component.control) {
    if (box.parentElement !== overlay) overlay.append(box);
    return;
  }
  const parentBox = boxes.get(component.parent) || overlay;
  const siblings = children(component.parent);
  const at = siblings.findIndex((sibling) => sibling.name === component.name);
  let next = null;
  for (let i = at + 1; i < siblings.length && !next; i += 1) {
    const candidate = boxes.get(siblings[i].name);
    if (candidate && candidate.parentElement === parentBox) next = candidate;
  }
  if (!next && parentBox === overlay) next = overlay.querySelector(':scope > .nonvisual');
  if (box.parentElement !== parentBox || box.nextElementSibling !== next) parentBox.insertBefore(box, next);
}

function dropBox(name) {
  const box = boxes.get(name);
  if (!box || box === $('#overlay')) return;
  box.remove();
  for (const inner of box.querySelectorAll('[data-name]')) {
    boxes.delete(inner.dataset.name);
    forget(inner.dataset.name);
  }
  boxes.delete(name);
  forget(name);
}

function sizeSurface() {
  const own = formComponent();
  const surface = $('#surface');
  for (const element of [surface, $('#overlay')]) {
    element.style.width = `${own.width}px`;
    element.style.height = `${own.height}px`;
  }
  surface.style.transform = `scale(${view.zoom})`;
  const sizer = $('#sizer');
  sizer.style.width = `${Math.ceil(own.width * view.zoom) + 40}px`;
  sizer.style.height = `${Math.ceil(own.height * view.zoom) + 40}px`;
  $('#overlay').style.backgroundSize = `${view.grid}px ${view.grid}px`;
  surface.classList.toggle('grid', view.showGrid);
}

export function setZoom(zoom) {
  view.zoom = Math.min(4, Math.max(0.5, zoom));
  const percent = Math.round(view.zoom * 100);
  const box = $('#zoom');
  if (![...box.options].some((option) => Number(option.value) === percent))
    box.append(new Option(`${percent}%`, String(percent)));
  box.value = String(percent);
  sizeSurface();
  showSelection();
  viewMoved();
}

export function setGrid(size) {
  view.grid = Math.max(1, Math.min(100, Math.round(size) || 8));
  sizeSurface();
}

// The part of the form the workspace shows, in form pixels.
function viewRect() {
  const workspace = $('#workspace');
  const surface = $('#surface');
  const left = (workspace.scrollLeft - surface.offsetLeft) / view.zoom;
  const top = (workspace.scrollTop - surface.offsetTop) / view.zoom;
  return {
    left, top, right: left + workspace.clientWidth / view.zoom, bottom: top + workspace.clientHeight / view.zoom,
  };
}

// Paints what shows of Names (all controls when none are given).
function paintInView(names = null) {
  if (!form.preview) return;
  const rect = viewRect();
  const components = names ? names.map(get) : [...form.byName.values()];
  for (const shown of components) {
    if (!shown || !shown.control || shown.name === form.name) continue;
    const box = boxes.get(shown.name);
    if (!box) continue;
    const component = settled(shown.name);
    const at = origin(shown);
    const part = { left: rect.left - at.left, top: rect.top - at.top, right: rect.right - at.left, bottom: rect.bottom - at.top };
    if (part.right > 0 && part.bottom > 0 && part.left < component.width && part.top < component.height)
      paintPicture(component.name, component, box, part);
  }
}

let viewTimer = 0;
export function viewMoved() {
  if (viewTimer) return;
  viewTimer = requestAnimationFrame(() => {
    viewTimer = 0;
    paintInView();
  });
}

// Scrolls the workspace so that the component shows, when it does not.
export function reveal(name) {
  const component = get(name);
  if (!component || name === form.name) return;
  const rect = viewRect();
  const at = origin(component);
  const inside = at.left >= rect.left && at.top >= rect.top &&
    at.left + Math.min(component.width || 28, 200) <= rect.right && at.top + Math.min(component.height || 28, 100) <= rect.bottom;
  if (inside) return;
  const workspace = $('#workspace');
  const surface = $('#surface');
  workspace.scrollTo(surface.offsetLeft + at.left * view.zoom - 40, surface.offsetTop + at.top * view.zoom - 40);
}

export function repaint(name) {
  if (repaintPicture(name)) paintInView([name]);
}

function showFace() {
  const surface = $('#surface');
  surface.classList.toggle('standin', !form.preview);
  surface.style.backgroundColor = form.preview && form.face ? form.face : '';
}

// The touched components' boxes, holders first; the removed ones' boxes go.
function patch(what) {
  for (const name of what.removed || []) dropBox(name);
  const touched = what.names.map(get).filter((component) => component && component.name !== form.name);
  touched.sort((a, b) => depth(a) - depth(b));
  for (const component of touched) putBox(component);
}

export function update(what) {
  if (what.all) {
    forgetAll();
    showFace();
    rebuild();
    viewMoved();
  } else if (what.structure) {
    patch(what);
    paintInView(what.names);
  } else {
    for (const name of what.names) {
      const component = get(name);
      const box = boxes.get(name);
      if (component && box && name !== form.name) placeBox(box, component);
    }
  }
  if (what.all || what.names.includes(form.name)) sizeSurface();
  if (!what.local) {
    const again = new Set(what.repainted || []);
    // A sized control is painted at its new size.
    for (const name of what.names) {
      const component = get(name);
      if (component && paintedAtOtherSize(name, component)) {
        forget(name);
        again.add(name);
      }
    }
    for (const name of again) repaintPicture(name);
    // Touched ones too: a tile asked for while the page was ahead of the server is asked again.
    paintInView([...new Set([...again, ...what.names])]);
  }
  showSelection();
}

export function boxOf(name) {
  return boxes.get(name);
}

// The selection: a frame around each selected component; one selected control has handles, and
// a selected container a grip above its corner that moves it (a drag inside a container draws
// a rubber band among its children).
const handles = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export function rectOf(component) {
  const at = origin(component);
  const size = component.control ? component : { width: 28, height: 28 };
  return { left: at.left, top: at.top, width: size.width, height: size.height };
}

export function placeFrame(frame, rect) {
  frame.style.left = `${rect.left * view.zoom}px`;
  frame.style.top = `${rect.top * view.zoom}px`;
  frame.style.width = `${Math.max(rect.width, 0) * view.zoom}px`;
  frame.style.height = `${Math.max(rect.height, 0) * view.zoom}px`;
}

function addHandles(frame) {
  for (const where of handles) {
    const handle = document.createElement('div');
    handle.className = `handle ${where}`;
    handle.dataset.handle = where;
    const x = where.includes('w') ? 0 : where.includes('e') ? 100 : 50;
    const y = where.includes('n') ? 0 : where.includes('s') ? 100 : 50;
    handle.style.left = `calc(${x}% - 4px)`;
    handle.style.top = `calc(${y}% - 4px)`;
    handle.style.cursor = `${where}-resize`;
    frame.append(handle);
  }
}

function addGrip(frame, component) {
  const grip = document.createElement('div');
  grip.className = 'grip';
  grip.dataset.grip = component.name;
  grip.textContent = `\u2725 ${component.name}`;
  grip.title = `Drag to move ${component.name}`;
  frame.append(grip);
}

export function showSelection() {
  const layer = $('#selection-layer');
  layer.replaceChildren();
  const names = selected().filter((name) => name !== form.name);
  for (const name of names) {
    const component = get(name);
    const frame = document.createElement('div');
    frame.className = 'selection';
    frame.dataset.frame = name;
    if (names.length === 1 && component.control) addHandles(frame);
    if (component.acceptsControls) addGrip(frame, component);
    if (names.length > 1) frame.classList.add('multi');
    placeFrame(frame, rectOf(component));
    layer.append(frame);
  }
  for (const box of marked) box.classList.remove('selected');
  marked = [];
  for (const name of selected()) {
    const box = boxes.get(name);
    if (box) {
      box.classList.add('selected');
      marked.push(box);
    }
  }
}

let marked = [];
