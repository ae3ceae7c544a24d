// The mouse on the design surface: click and Shift/Ctrl-click select, a drag moves the selected
// components (into another container when dropped on one), a handle sizes, and an armed palette
// class is dropped where the surface is clicked. A drag that starts on the empty part of the
// form, a page, a panel or an input form draws a rubber band among that container's children;
// a container moves by the grip above its corner (or the keyboard).
import { form, formComponent, get, place, isInside, children } from './state.js';
import { selected, select, toggle, topSelected, isSelected } from './selection.js';
import { pointOnSurface, snapped, rectOf, placeFrame, surfaceElement } from './surface.js';
import { armed, arm } from './palette.js';
import { send } from './connection.js';
import { fitForBrowser } from './check.js';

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

function startDrag(event, where, names) {
  drag = {
    where,
    names,
    start: pointOnSurface(event),
    rects: new Map(names.map((name) => [name, rectOf(get(name))])),
    moved: false,
    dx: 0,
    dy: 0,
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

// The group moves as one: the first component's corner lands on the form's grid and the
// others keep their distance from it.
function groupShift(dx, dy) {
  const first = drag.rects.get(drag.names[0]);
  return { dx: snapped(first.left + dx) - first.left, dy: snapped(first.top + dy) - first.top };
}

function moveRect(rect, shift) {
  return { ...rect, left: rect.left + shift.dx, top: rect.top + shift.dy };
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
  const shift = drag.where === 'move' ? groupShift(dx, dy) : null;
  for (const frame of frames()) {
    const rect = drag.rects.get(frame.dataset.frame);
    if (!rect) continue;
    frame.classList.add('dragging');
    placeFrame(frame, shift ? moveRect(rect, shift) : resized(rect, drag.where, dx, dy));
  }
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
  const shift = groupShift(drag.dx, drag.dy);
  const bounds = [];
  for (const name of drag.names) {
    const component = get(name);
    const rect = moveRect(drag.rects.get(name), shift);
    if (component.control && target.name !== component.parent) {
      const corner = target.name === form.name ? { left: 0, top: 0 } : rectOf(target);
      send('/api/parent', { name, parent: target.name, left: rect.left - corner.left, top: rect.top - corner.top })
        .catch(() => {});
      continue;
    }
    const next = {
      left: component.left + shift.dx,
      top: component.top + shift.dy,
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

// A click without a drag on a container's empty part selects the container.
function endClick(done, event) {
  if (done.clicked === form.name) return;
  if (event.shiftKey || event.ctrlKey || event.metaKey) toggle(done.clicked);
  else select([done.clicked]);
}

function onUp(event) {
  if (!drag) return;
  const done = drag;
  try {
    if (done.where === 'band' && !done.moved) endClick(done, event);
    else if (done.where === 'band') endBand(event);
    else if (done.moved && done.where === 'move') endMove(event);
    else if (done.moved) endResize();
  } finally {
    drag = null;
    for (const frame of frames()) frame.classList.remove('dragging');
  }
}

// A new component lands where the pointer is, on the form's grid, and is fitted for the browser
// as part of its drop.
export function drop(className, event, disarm) {
  const container = containerAt(event);
  const at = pointOnSurface(event);
  const corner = container.name === form.name ? { left: 0, top: 0 } : rectOf(container);
  if (disarm) arm(null);
  send('/api/create', {
    class: className,
    parent: container.name,
    left: snapped(at.x) - corner.left,
    top: snapped(at.y) - corner.top,
  }).then((answer) => {
    const name = answer.change.component;
    select([name]);
    if (get(name) && get(name).control) fitForBrowser([name], answer.state.version);
  }).catch(() => {});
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
    startDrag(event, handle, [selected()[0]]);
    return;
  }
  const grip = event.target.dataset && event.target.dataset.grip;
  if (grip) {
    startDrag(event, 'move', isSelected(grip) ? topSelected() : [grip]);
    return;
  }
  const component = componentAt(event);
  const adding = event.shiftKey || event.ctrlKey || event.metaKey;
  // The empty part of the form or of a container: a rubber band among its children.
  if (component.name === form.name || component.acceptsControls) {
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
  startDrag(event, 'move', topSelected());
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
