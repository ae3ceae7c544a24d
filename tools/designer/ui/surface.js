// The design surface: a box for every control over the painted preview, nested as the controls
// are, in child order. A change moves or rebuilds only the boxes of the components it touched.
import { form, formComponent, get, children, nonVisual, origin } from './state.js';
import { selected } from './selection.js';
import { paletteIcon } from './palette.js';
import { withToken } from './connection.js';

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

export function update(what) {
  if (what.all) {
    pictures.clear();
    inView.clear();
    if (observer) observer.disconnect();
    showFace();
  }
  if (what.structure || what.all || !boxes.size) {
    if (observer) observer.disconnect();
    inView.clear();
    rebuild();
  } else {
    for (const name of what.names) {
      const component = get(name);
      const box = boxes.get(name);
      if (component && box && name !== form.name) placeBox(box, component);
    }
  }
  if (what.all || what.names.includes(form.name)) sizeSurface();
  if (!what.local) {
    for (const name of what.removed || []) pictures.delete(name);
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
