// The tree of the form: the form, its containers and their children in child order, then the
// non-visual components. Any component can be selected here, also one hidden under others.
// Only the rows in sight are made (of a tree of more than a few hundred): the tree of a form of
// 10,000 components is as quick to show, to scroll and to point at as that of 20.
import { form, formComponent, get, children, nonVisual } from './state.js';
import { select, toggle, isSelected, selected } from './selection.js';
import { reveal } from './surface.js';

const $ = (selector) => document.querySelector(selector);
const kRow = 16;     // the height of a row, in pixels (the style sheet's .tree-item)
const kIndent = 10;  // a level of nesting
const kAllRows = 400;  // a tree of up to this many rows is made whole

let rows = [];            // {name, depth}, in tree order
let rowOf = new Map();    // name -> its index in rows
let drawn = '';           // the rows in sight when they were last made, and what was selected

function flatten(component, depth) {
  rows.push({ name: component.name, depth });
  const kids = component.name === form.name ? [...children(component.name), ...nonVisual()]
    : children(component.name);
  for (const kid of kids) flatten(kid, depth + 1);
}

function row(entry) {
  const component = get(entry.name);
  const span = document.createElement('span');
  span.className = 'tree-item';
  span.dataset.tree = entry.name;
  span.dataset.class = `: ${component.class}`;
  span.title = `${entry.name}: ${component.class}`;
  span.textContent = entry.name;
  span.style.top = `${rowOf.get(entry.name) * kRow}px`;
  span.style.paddingLeft = `${3 + entry.depth * kIndent}px`;
  span.classList.toggle('selected', isSelected(entry.name));
  return span;
}

// The rows in the pane's sight, and a few beyond.
function draw() {
  const pane = $('#tree-pane');
  const tree = $('#tree');
  const top = Math.max(0, tree.offsetTop - pane.offsetTop);
  const whole = rows.length <= kAllRows;
  const first = whole ? 0 : Math.max(0, Math.floor((pane.scrollTop - top) / kRow) - 10);
  const last = whole ? rows.length
    : Math.min(rows.length, Math.ceil((pane.scrollTop - top + pane.clientHeight) / kRow) + 10);
  const key = `${first}:${last}:${rows.length}:${selected().join(',')}`;
  if (key === drawn) return;
  drawn = key;
  tree.style.height = `${rows.length * kRow}px`;
  tree.replaceChildren(...rows.slice(first, last).filter((entry) => get(entry.name)).map(row));
}

function onClick(event) {
  const span = event.target.closest('.tree-item');
  if (!span) return;
  const name = span.dataset.tree;
  if (event.shiftKey || event.ctrlKey || event.metaKey) toggle(name);
  else select(name === form.name ? [] : [name]);
  reveal(name);
}

export function showTree() {
  rows = [];
  flatten(formComponent(), 0);
  rowOf = new Map(rows.map((entry, index) => [entry.name, index]));
  drawn = '';
  draw();
}

// Components were added, removed, renamed or moved: the rows are laid out again (what is made
// is still only what is in sight).
export function patchTree() {
  showTree();
}

// Down to the first selected row when it is out of sight, never sideways.
export function showTreeSelection() {
  const first = selected().find((name) => rowOf.has(name));
  if (first !== undefined) {
    const pane = $('#tree-pane');
    const tree = $('#tree');
    const y = tree.offsetTop - pane.offsetTop + rowOf.get(first) * kRow;
    if (y < pane.scrollTop || y + kRow > pane.scrollTop + pane.clientHeight)
      pane.scrollTop = y - pane.clientHeight / 3;
  }
  drawn = '';
  draw();
}

export function startTree() {
  $('#tree').addEventListener('click', onClick);
  $('#tree-pane').addEventListener('scroll', draw, { passive: true });
  window.addEventListener('resize', draw);
}
