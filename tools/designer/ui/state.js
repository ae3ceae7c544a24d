// The form as the page holds it: every component by name, with its place, its properties and
// its place among its parent's children. The page changes it at once; the server's answers
// settle it.

export const form = {
  file: '',
  name: '',
  preview: false,
  state: {},
  byName: new Map(),
};

const listeners = [];

// Handler(what) runs after every change of the model: what.names are the components that
// changed, what.structure whether any was added, removed, renamed or moved among containers or
// siblings.
export function onModel(handler) {
  listeners.push(handler);
}

function notify(what) {
  for (const handler of listeners) handler(what);
}

export function load(json) {
  form.file = json.file;
  form.name = json.form;
  form.preview = json.preview;
  form.face = json.face;
  form.state = json.state;
  form.byName = new Map(json.components.map((component) => [component.name, component]));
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
  const list = [];
  for (const component of form.byName.values())
    if (component.parent === name && component.control) list.push(component);
  return list.sort((a, b) => a.index - b.index);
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

function setProperty(component, name, value) {
  const property = component.properties && component.properties.find((p) => p.name === name);
  if (property) property.value = value;
}

// A move or size the page shows before the server has answered.
export function place(name, bounds) {
  const component = form.byName.get(name);
  if (!component) return;
  for (const key of ['left', 'top', 'width', 'height']) {
    if (bounds[key] === undefined || (key !== 'left' && key !== 'top' && !component.control)) continue;
    component[key] = bounds[key];
    setProperty(component, key[0].toUpperCase() + key.slice(1), bounds[key]);
  }
  notify({ names: [name], structure: false, local: true });
}

// What the server settled: the touched components as it holds them, the removed ones gone.
export function settle(changes) {
  let structure = false;
  for (const name of changes.removed) {
    if (form.byName.delete(name)) structure = true;
  }
  for (const [name, component] of changes.touched) {
    const old = form.byName.get(name);
    if (!old || old.parent !== component.parent || old.index !== component.index) structure = true;
    form.byName.set(name, component);
  }
  if (changes.state) form.state = changes.state;
  notify({
    names: [...changes.touched.keys()],
    removed: [...changes.removed],
    repainted: [...changes.repainted],
    structure,
  });
}
