// The mouse on the design surface: click and Shift/Ctrl-click select, a drag moves the selected
// components (into another container when dropped on one), a handle sizes, a drag over empty
// space draws a rubber band, and an armed palette class is dropped where the surface is clicked.
import { form, formComponent, get, place, isInside, children } from './state.js';
import { selected, select, toggle, topSelected, isSelected } from './selection.js';
import { pointOnSurface, snapped, rectOf, placeFrame, surfaceElement } from './surface.js';
import { armed, arm } from './palette.js';
import { send } from './connection.js';

const $ = (selector) => document.querySelector(selector);
let drag = null;

export function dragging() {
  return drag !== null;
}

function componentAt(event) {
  const box = event.target.closest('#overlay [data-name]');
  return box ? get(box.dataset.name) : formComponent();
}

// The innermost container under the pointer that is not one of Moving nor inside one.
function containerAt(event, moving = []) {
  for (const element of document.elementsFromPoint(event.clientX, event.clientY)) {
    const box = element.closest('#overlay [data-name]');
    if (!box) continue;
    let component = get(box.dataset.name);
    while (component && component.name !== form.name &&
           (!component.acceptsControls || moving.some((name) => isInside(component, name))))
      component = get(component.parent);
    if (component) return component;
  }
  return formComponent();
}

function resized(rect, where, dx, dy) {
  const next = { ...rect };
  if (where.includes('w')) { next.left += dx; next.width -= dx; }
  if (where.includes('e')) next.width += dx;
  if (where.includes('n')) { next.top += dy; next.height -= dy; }
  if (where.includes('s')) next.height += dy;
  next.width = Math.max(next.width, 1);
  next.height = Math.max(next.height, 1);
  return next;
}

function frames() {
  return [...document.querySelectorAll('#selection-layer .selection')];
}

function startDrag(event, where) {
  const names = where === 'move' ? topSelected() : [selected()[0]];
  drag = {
    where,
    names,
    start: pointOnSurface(event),
    rects: new Map(names.map((name) => [name, rectOf(get(name))])),
    moved: false,
  };
  event.preventDefault();
}

function startBand(event, container) {
  drag = {
    where: 'band', container: container.name, start: pointOnSurface(event), add: event.shiftKey,
    moved: false, clicked: container.name,
  };
  event.preventDefault();
}

function onMove(event) {
  if (!drag) return;
  const at = pointOnSurface(event);
  const dx = at.x - drag.start.x;
  const dy = at.y - drag.start.y;
  drag.moved = drag.moved || Math.abs(dx) + Math.abs(dy) > 0;
  drag.dx = dx;
  drag.dy = dy;
  if (drag.where === 'band') {
    const band = $('#band');
    band.hidden = false;
    placeFrame(band, {
      left: Math.min(at.x, drag.start.x), top: Math.min(at.y, drag.start.y),
      width: Math.abs(dx), height: Math.abs(dy),
    });
    return;
  }
  for (const frame of frames()) {
    const rect = drag.rects.get(frame.dataset.frame);
    if (!rect) continue;
    frame.classList.add('dragging');
    placeFrame(frame, drag.where === 'move' ? moveRect(rect, dx, dy) : resized(rect, drag.where, dx, dy));
  }
}

// A moved rectangle's corner lands on the grid when snapping is on.
function moveRect(rect, dx, dy) {
  return { ...rect, left: snapped(rect.left + dx), top: snapped(rect.top + dy) };
}

function endBand(event) {
  const at = pointOnSurface(event);
  $('#band').hidden = true;
  const band = {
    left: Math.min(at.x, drag.start.x), top: Math.min(at.y, drag.start.y),
    right: Math.max(at.x, drag.start.x), bottom: Math.max(at.y, drag.start.y),
  };
  const caught = children(drag.container).filter((component) => {
    const rect = rectOf(component);
    return rect.left < band.right && rect.left + rect.width > band.left &&
      rect.top < band.bottom && rect.top + rect.height > band.top;
  }).map((component) => component.name);
  select(drag.add ? [...new Set([...selected().filter((n) => n !== form.name), ...caught])] : caught);
}

// The moved components: those dropped over another container go into it, the others move.
function endMove(event) {
  const target = containerAt(event, drag.names);
  const bounds = [];
  for (const name of drag.names) {
    const component = get(name);
    const rect = moveRect(drag.rects.get(name), drag.dx, drag.dy);
    if (component.control && target.name !== component.parent) {
      const corner = target.name === form.name ? { left: 0, top: 0 } : rectOf(target);
      send('/api/parent', { name, parent: target.name, left: rect.left - corner.left, top: rect.top - corner.top })
        .catch(() => {});
      continue;
    }
    const next = {
      left: component.left + rect.left - drag.rects.get(name).left,
      top: component.top + rect.top - drag.rects.get(name).top,
      width: component.width || 0,
      height: component.height || 0,
    };
    place(name, next);
    bounds.push({ name, ...next });
  }
  if (bounds.length) send('/api/bounds', { bounds }).catch(() => {});
}

function endResize() {
  const name = drag.names[0];
  const component = get(name);
  const own = { left: component.left, top: component.top, width: component.width, height: component.height };
  const next = resized(own, drag.where, drag.dx, drag.dy);
  place(name, next);
  send('/api/bounds', { name, ...next }).catch(() => {});
}

function onUp(event) {
  if (!drag) return;
  const done = drag;
  try {
    if (done.where === 'band' && !done.moved && done.clicked !== form.name) toggle(done.clicked);
    else if (done.where === 'band') endBand(event);
    else if (done.moved && done.where === 'move') endMove(event);
    else if (done.moved) endResize();
  } finally {
    drag = null;
    for (const frame of frames()) frame.classList.remove('dragging');
  }
}

export function drop(className, event, disarm) {
  const container = containerAt(event);
  const at = pointOnSurface(event);
  const corner = container.name === form.name ? { left: 0, top: 0 } : rectOf(container);
  if (disarm) arm(null);
  send('/api/create', {
    class: className,
    parent: container.name,
    left: snapped(at.x - corner.left),
    top: snapped(at.y - corner.top),
  }).then((answer) => select([answer.change.component])).catch(() => {});
}

function onDown(event) {
  if (event.button !== 0) return;
  surfaceElement().focus();
  const className = armed();
  if (className) {
    drop(className, event, !event.shiftKey);
    event.preventDefault();
    return;
  }
  const handle = event.target.dataset && event.target.dataset.handle;
  if (handle) {
    startDrag(event, handle);
    return;
  }
  const component = componentAt(event);
  const adding = event.shiftKey || event.ctrlKey || event.metaKey;
  // Over the form, or over a container with Ctrl held, a drag draws a rubber band around the
  // container's children.
  if (component.name === form.name || (event.ctrlKey && component.acceptsControls)) {
    if (!adding && component.name === form.name) select([]);
    startBand(event, component);
    return;
  }
  if (adding) {
    toggle(component.name);
    event.preventDefault();
    return;
  }
  if (!isSelected(component.name)) select([component.name]);
  startDrag(event, 'move');
}

export function start() {
  const surface = surfaceElement();
  surface.addEventListener('mousedown', onDown);
  $('#selection-layer').addEventListener('mousedown', onDown);
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', onUp);
  surface.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('application/x-wbforms-class')) event.preventDefault();
  });
  surface.addEventListener('drop', (event) => {
    const className = event.dataTransfer.getData('application/x-wbforms-class');
    if (!className) return;
    event.preventDefault();
    drop(className, event, false);
  });
}
