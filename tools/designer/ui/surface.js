// The design surface: a box for every control over the painted preview, nested as the controls
// are, in child order. A change moves, adds or takes away only the boxes of the components it
// touched; only reading the whole form builds them all.
import { form, formComponent, get, children, nonVisual, origin, depth } from './state.js';
import { selected } from './selection.js';
import { paletteIcon } from './palette.js';
import { withToken } from './connection.js';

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

function makeBox(component) {
  const box = document.createElement('div');
  box.dataset.name = component.name;
  if (component.control) {
    box.className = component.acceptsControls ? 'component container' : 'component';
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
  if (component.control) watch(box, component.name);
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
    pictures.delete(inner.dataset.name);
  }
  boxes.delete(name);
  pictures.delete(name);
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
}

export function setGrid(size) {
  view.grid = Math.max(1, Math.min(100, Math.round(size) || 8));
  sizeSurface();
}

// Each control's own picture, painted by the server, on a canvas of its own under its children.
// A picture is asked for again only when its control asked to be repainted (or was sized), and
// only once its box comes into view: a move repaints nothing.
const pictures = new Map();  // name -> {canvas, version, painted}
const inView = new Set();
let observer = null;

function watch(box, name) {
  if (!form.preview || name === form.name) return;
  let picture = pictures.get(name);
  if (!picture) {
    const canvas = document.createElement('canvas');
    canvas.className = 'picture';
    picture = { canvas, version: 0, painted: -1 };
    pictures.set(name, picture);
  }
  box.prepend(picture.canvas);
  if (!observer) {
    observer = new IntersectionObserver((entries) => {
      for (const entry of entries) {
        const seen = entry.target.dataset.name;
        if (entry.isIntersecting) {
          inView.add(seen);
          paint(seen);
        } else {
          inView.delete(seen);
        }
      }
    }, { root: $('#workspace') });
  }
  observer.observe(box);
}

// The pixels the control left alone show what lies under it.
function keyOut(context, width, height) {
  const pixels = context.getImageData(0, 0, width, height);
  const data = pixels.data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] === 1 && data[i + 1] === 254 && data[i + 2] === 3) data[i + 3] = 0;
  context.putImageData(pixels, 0, 0);
}

async function paint(name) {
  const picture = pictures.get(name);
  const component = get(name);
  if (!picture || !component || picture.painted === picture.version) return;
  const version = picture.version;
  picture.painted = version;
  if (component.width <= 0 || component.height <= 0) {
    picture.canvas.width = 0;
    return;
  }
  const image = new Image();
  image.src = withToken(`/api/picture/${encodeURIComponent(name)}.png?version=${version}`);
  try {
    await image.decode();
  } catch {
    return;
  }
  if (picture.version !== version) return;
  const { canvas } = picture;
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(image, 0, 0);
  keyOut(context, canvas.width, canvas.height);
}

export function repaint(name) {
  const picture = pictures.get(name);
  if (!picture) return;
  picture.version += 1;
  if (inView.has(name)) paint(name);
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
    pictures.clear();
    inView.clear();
    if (observer) observer.disconnect();
    showFace();
    rebuild();
  } else if (what.structure) {
    patch(what);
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
      const picture = pictures.get(name);
      const component = get(name);
      if (picture && component && picture.painted >= 0 &&
          (picture.canvas.width !== component.width || picture.canvas.height !== component.height))
        again.add(name);
    }
    for (const name of again) repaint(name);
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
