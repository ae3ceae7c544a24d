// The form as the page holds it: every component by name, with its place, its properties and
// its place among its parent's children. The page changes it at once; the server's answers
// settle it. Each container's children are kept in order, so that a change costs what it
// touches, not the size of the form.

export const form = {
  file: '',
  name: '',
  preview: false,
  state: {},
  byName: new Map(),
};

const kids = new Map();  // parent name -> the names of its controls, in child order
const originals = new Map();  // name -> the component as the server last told it, before a move
const listeners = [];

// Handler(what) runs after every change of the model: what.names are the components that
// changed, what.removed those that went, what.structure whether any was added, removed,
// renamed or moved among containers or siblings.
export function onModel(handler) {
  listeners.push(handler);
}

function notify(what) {
  for (const handler of listeners) handler(what);
}

function listOf(parent) {
  let list = kids.get(parent);
  if (!list) {
    list = [];
    kids.set(parent, list);
  }
  return list;
}

function unlink(component) {
  if (!component.control || component.parent === null) return;
  const list = kids.get(component.parent);
  const at = list ? list.indexOf(component.name) : -1;
  if (at >= 0) list.splice(at, 1);
}

function link(component) {
  if (!component.control || component.parent === null) return;
  const list = listOf(component.parent);
  list.splice(Math.min(component.index, list.length), 0, component.name);
}

export function load(json) {
  form.file = json.file;
  form.name = json.form;
  form.preview = json.preview;
  form.face = json.face;
  form.state = json.state;
  form.byName = new Map(json.components.map((component) => [component.name, component]));
  kids.clear();
  // The server lists each parent's children in child order.
  for (const component of json.components)
    if (component.control && component.parent !== null) listOf(component.parent).push(component.name);
  notify({ names: [...form.byName.keys()], structure: true, all: true });
}

export function formComponent() {
  return form.byName.get(form.name);
}

export function get(name) {
  return form.byName.get(name);
}

// The children of a container in child order: later ones lie over earlier ones.
export function children(name) {
  return (kids.get(name) || []).map((child) => form.byName.get(child));
}

export function nonVisual() {
  return [...form.byName.values()].filter((component) => !component.control);
}

// The component's top-left corner on the form.
export function origin(component) {
  let left = 0;
  let top = 0;
  for (let at = component; at && at.name !== form.name; at = form.byName.get(at.parent)) {
    left += at.left;
    top += at.top;
  }
  return { left, top };
}

export function isInside(component, ancestorName) {
  for (let at = component; at; at = form.byName.get(at.parent))
    if (at.name === ancestorName) return true;
  return false;
}

export function depth(component) {
  let count = 0;
  for (let at = form.byName.get(component.parent); at; at = form.byName.get(at.parent)) count += 1;
  return count;
}

function setProperty(component, name, value) {
  const property = component.properties && component.properties.find((p) => p.name === name);
  if (property) property.value = value;
}

// A move or size the page shows before the server has answered.
export function place(name, bounds) {
  const component = form.byName.get(name);
  if (!component) return;
  if (!originals.has(name)) originals.set(name, structuredClone(component));
  for (const key of ['left', 'top', 'width', 'height']) {
    if (bounds[key] === undefined || (key !== 'left' && key !== 'top' && !component.control)) continue;
    component[key] = bounds[key];
    setProperty(component, key[0].toUpperCase() + key.slice(1), bounds[key]);
  }
  notify({ names: [name], structure: false, local: true });
}

// The component as the server last told it: a picture is painted at that size, not at the size
// the page shows before the server has answered.
export function settled(name) {
  return originals.get(name) || form.byName.get(name);
}

// A change the server refused: what the page moved before it answered goes back.
export function revertLocal() {
  const names = [...originals.keys()].filter((name) => form.byName.has(name));
  for (const name of names) form.byName.set(name, originals.get(name));
  originals.clear();
  if (names.length) notify({ names, structure: false, reverted: true });
}

// What the server settled: the touched components as it holds them, the removed ones gone. A
// touched component goes to its place among its parent's children; the others keep theirs, so
// putting the touched ones in by their new places, lowest first, gives the server's order.
export function settle(changes) {
  let structure = false;
  for (const name of changes.removed) {
    const old = form.byName.get(name);
    if (!old) continue;
    unlink(old);
    form.byName.delete(name);
    kids.delete(name);
    structure = true;
  }
  const moved = [];
  for (const [name, component] of changes.touched) {
    const old = form.byName.get(name);
    const same = old && old.parent === component.parent && old.index === component.index &&
      (!component.control || (kids.get(component.parent) || [])[component.index] === name);
    if (!same) {
      if (old) unlink(old);
      moved.push(component);
      structure = true;
    }
    form.byName.set(name, component);
  }
  moved.sort((a, b) => a.index - b.index);
  for (const component of moved) link(component);
  originals.clear();
  if (changes.state) form.state = changes.state;
  notify({
    names: [...changes.touched.keys()],
    removed: [...changes.removed],
    repainted: [...changes.repainted],
    structure,
  });
}
