// Which components are selected. The first one chosen is the one the inspector shows and that
// aligning lines the others up with.
import { form, get, isInside } from './state.js';

let names = [];
const listeners = [];

export function onSelection(handler) {
  listeners.push(handler);
}

function notify() {
  for (const handler of listeners) handler(names);
}

export function selected() {
  return names.filter((name) => form.byName.has(name));
}

export function primary() {
  const list = selected();
  return list.length ? list[0] : form.name;
}

export function isSelected(name) {
  return names.includes(name);
}

// The selection without the form and without anything inside another selected component: what
// a move, a delete or a copy works on.
export function topSelected() {
  const list = selected().filter((name) => name !== form.name);
  return list.filter((name) => !list.some((other) => other !== name && isInside(get(name), other)));
}

export function select(list) {
  names = list.filter((name) => form.byName.has(name));
  notify();
}

// Shift- or Ctrl-click: adds a component, or takes it out when it is selected.
export function toggle(name) {
  if (name === form.name) return;
  names = isSelected(name) ? names.filter((each) => each !== name)
    : [...names.filter((each) => each !== form.name), name];
  notify();
}

// After a change: names that are gone leave the selection.
export function prune() {
  const kept = names.filter((name) => form.byName.has(name));
  if (kept.length !== names.length) {
    names = kept;
    notify();
  }
}
