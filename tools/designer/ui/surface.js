// The design surface: a box for every control over the painted preview, nested as the controls
// are, in child order. A change moves or rebuilds only the boxes of the components it touched.
import { form, formComponent, get, children, nonVisual, origin } from './state.js';
import { selected, isSelected } from './selection.js';
import { paletteIcon } from './palette.js';

const $ = (selector) => document.querySelector(selector);
const boxes = new Map();  // name -> element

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

export function snapped(value) {
  return view.snap ? Math.round(value / view.grid) * view.grid : value;
}

function makeBox(component) {
  const box = document.createElement('div');
  box.dataset.name = component.name;
  if (component.control) {
    box.className = 'component';
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = component.name;
    box.append(label);
  } else {
    box.className = 'nonvisual';
    box.title = `${component.name}: ${component.class}`;
    box.append(paletteIcon(component.class));
  }
  placeBox(box, component);
  boxes.set(component.name, box);
  return box;
}

function placeBox(box, component) {
  box.style.left = `${component.left}px`;
  box.style.top = `${component.top}px`;
  if (component.control) {
    box.style.width = `${Math.max(component.width, 0)}px`;
    box.style.height = `${Math.max(component.height, 0)}px`;
  }
}

function addTree(parentBox, name) {
  for (const child of children(name)) {
    const box = makeBox(child);
    parentBox.append(box);
    addTree(box, child.name);
  }
}

// Every box anew: after a change of structure (added, removed, renamed, re-parented, re-ordered).
function rebuild() {
  const overlay = $('#overlay');
  for (const box of boxes.values()) if (box !== overlay) box.remove();
  boxes.clear();
  const own = formComponent();
  overlay.dataset.name = own.name;
  boxes.set(own.name, overlay);
  addTree(overlay, own.name);
  // Non-visual components lie over every control, as their icons do in the designer.
  for (const component of nonVisual()) overlay.append(makeBox(component));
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
  $('#zoom').value = String(Math.round(view.zoom * 100));
  sizeSurface();
  showSelection();
}

export function setGrid(size) {
  view.grid = Math.max(1, Math.min(100, Math.round(size) || 8));
  sizeSurface();
}

// The painted picture of the form: asked for again once the server holds a new revision.
let shownRevision = -1;
export function showPreview() {
  const surface = $('#surface');
  const image = $('#surface-image');
  surface.classList.toggle('standin', !form.preview);
  image.hidden = !form.preview;
  if (!form.preview || shownRevision === form.state.revision) return;
  shownRevision = form.state.revision;
  image.onerror = () => surface.classList.add('standin');
  image.onload = () => surface.classList.toggle('standin', !form.preview);
  image.src = `/api/preview.png?revision=${form.state.revision}`;
}

export function update(what) {
  if (what.structure || what.all || !boxes.size) {
    rebuild();
  } else {
    for (const name of what.names) {
      const component = get(name);
      const box = boxes.get(name);
      if (component && box && name !== form.name) placeBox(box, component);
    }
  }
  if (what.all || what.names.includes(form.name)) sizeSurface();
  if (!what.local) showPreview();
  showSelection();
}

export function boxOf(name) {
  return boxes.get(name);
}

// The selection: a frame around each selected component; one selected control has handles.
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

export function showSelection() {
  const layer = $('#selection-layer');
  layer.replaceChildren();
  const names = selected().filter((name) => name !== form.name);
  for (const name of names) {
    const component = get(name);
    const frame = document.createElement('div');
    frame.className = 'selection';
    frame.dataset.frame = name;
    if (names.length === 1 && component.control) {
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
    if (names.length > 1) frame.classList.add('multi');
    placeFrame(frame, rectOf(component));
    layer.append(frame);
  }
  for (const [name, box] of boxes) box.classList.toggle('selected', isSelected(name));
}
