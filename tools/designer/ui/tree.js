// The tree of the form: the form, its containers and their children in child order, then the
// non-visual components. Any component can be selected here, also one hidden under others.
import { form, formComponent, children, nonVisual } from './state.js';
import { select, toggle, isSelected } from './selection.js';

const $ = (selector) => document.querySelector(selector);
const items = new Map();

function item(component) {
  const li = document.createElement('li');
  const label = document.createElement('span');
  label.className = 'tree-item';
  label.dataset.tree = component.name;
  label.textContent = `${component.name}: ${component.class}`;
  label.addEventListener('click', (event) => {
    if (event.shiftKey || event.ctrlKey || event.metaKey) toggle(component.name);
    else select(component.name === form.name ? [] : [component.name]);
  });
  items.set(component.name, label);
  li.append(label);
  const kids = component.name === form.name ? [...children(component.name), ...nonVisual()]
    : children(component.name);
  if (kids.length) {
    const list = document.createElement('ul');
    list.append(...kids.map(item));
    li.append(list);
  }
  return li;
}

export function showTree() {
  items.clear();
  const root = document.createElement('ul');
  root.append(item(formComponent()));
  $('#tree').replaceChildren(root);
  showTreeSelection();
}

export function showTreeSelection() {
  for (const [name, label] of items) label.classList.toggle('selected', isSelected(name));
}
