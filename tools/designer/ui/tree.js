// The tree of the form: the form, its containers and their children in child order, then the
// non-visual components. Any component can be selected here, also one hidden under others. A
// change moves, adds or takes away only the items of what it touched.
import { form, formComponent, get, children, nonVisual, depth } from './state.js';
import { select, toggle, isSelected, selected } from './selection.js';

const $ = (selector) => document.querySelector(selector);
const items = new Map();  // name -> <li>

function label(component) {
  const span = document.createElement('span');
  span.className = 'tree-item';
  span.dataset.tree = component.name;
  span.title = `${component.name}: ${component.class}`;
  const name = document.createElement('b');
  name.textContent = component.name;
  const kind = document.createElement('i');
  kind.textContent = `: ${component.class}`;
  span.append(name, kind);
  return span;
}

function item(component) {
  const li = document.createElement('li');
  li.dataset.item = component.name;
  li.append(label(component), document.createElement('ul'));
  items.set(component.name, li);
  return li;
}

function listOf(name) {
  return items.get(name).lastElementChild;
}

function addTree(component) {
  const li = item(component);
  const kids = component.name === form.name ? [...children(component.name), ...nonVisual()]
    : children(component.name);
  listOf(component.name).append(...kids.map(addTree));
  return li;
}

function onClick(event) {
  const span = event.target.closest('.tree-item');
  if (!span) return;
  const name = span.dataset.tree;
  if (event.shiftKey || event.ctrlKey || event.metaKey) toggle(name);
  else select(name === form.name ? [] : [name]);
}

export function showTree() {
  items.clear();
  const root = document.createElement('ul');
  root.append(addTree(formComponent()));
  $('#tree').replaceChildren(root);
  showTreeSelection();
}

// The touched components' items where their parents' children put them, holders first.
export function patchTree(what) {
  for (const name of what.removed || []) {
    const li = items.get(name);
    if (li) li.remove();
    items.delete(name);
  }
  const touched = what.names.map(get).filter((component) => component && component.name !== form.name);
  touched.sort((a, b) => depth(a) - depth(b));
  for (const component of touched) {
    let li = items.get(component.name);
    if (!li) li = item(component);
    const parent = component.control && component.parent !== null ? component.parent : form.name;
    const list = listOf(parent);
    const siblings = component.control ? children(parent).map((c) => c.name) : [];
    const at = siblings.indexOf(component.name);
    let next = null;
    for (let i = at + 1; at >= 0 && i < siblings.length && !next; i += 1) {
      const candidate = items.get(siblings[i]);
      if (candidate && candidate.parentElement === list) next = candidate;
    }
    if (!next && parent === form.name && component.control)
      next = [...list.children].find((each) => !get(each.dataset.item)?.control) || null;
    if (li.parentElement !== list || li.nextElementSibling !== next) list.insertBefore(li, next);
  }
  showTreeSelection();
}

let shown = [];
export function showTreeSelection() {
  for (const span of shown) span.classList.remove('selected');
  shown = [];
  for (const name of selected()) {
    const li = items.get(name);
    if (!li || !isSelected(name)) continue;
    li.firstElementChild.classList.add('selected');
    shown.push(li.firstElementChild);
  }
  const first = shown[0];
  // Down to the selected item, never sideways: the names stay in sight.
  if (first) {
    const pane = $('#tree-pane');
    const box = first.getBoundingClientRect();
    const view = pane.getBoundingClientRect();
    if (box.top < view.top || box.bottom > view.bottom)
      pane.scrollTop += box.top - view.top - view.height / 3;
  }
}

export function startTree() {
  $('#tree').addEventListener('click', onClick);
}
