// The right-click menu of the design surface: what can be done with the selection (the
// component right-clicked joins it, or becomes it when it was not selected).
import { form, get } from './state.js';
import { select, isSelected, topSelected } from './selection.js';

const $ = (selector) => document.querySelector(selector);

// Entries: [{label, keys, run, when}] or null for a line between groups; when() says whether
// the entry applies to the selection now.
let entries = [];

function close() {
  $('#menu').hidden = true;
}

function show(x, y) {
  const menu = $('#menu');
  menu.replaceChildren();
  for (const entry of entries) {
    if (entry === null) {
      menu.append(document.createElement('hr'));
      continue;
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.setAttribute('role', 'menuitem');
    button.dataset.menu = entry.label;
    button.disabled = entry.when ? !entry.when() : false;
    const label = document.createElement('span');
    label.textContent = entry.label;
    const keys = document.createElement('kbd');
    keys.textContent = entry.keys || '';
    button.append(label, keys);
    button.addEventListener('click', () => {
      close();
      entry.run();
    });
    menu.append(button);
  }
  menu.hidden = false;
  // Inside the window, however near its edge the click was.
  const box = menu.getBoundingClientRect();
  menu.style.left = `${Math.max(0, Math.min(x, window.innerWidth - box.width - 4))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, window.innerHeight - box.height - 4))}px`;
}

function onContextMenu(event) {
  event.preventDefault();
  const box = event.target.closest('#overlay [data-name]');
  const name = box ? box.dataset.name : form.name;
  if (name !== form.name && !isSelected(name)) select([name]);
  show(event.clientX, event.clientY);
}

export function startMenu(menuEntries) {
  entries = menuEntries;
  $('#surface').addEventListener('contextmenu', onContextMenu);
  $('#selection-layer').addEventListener('contextmenu', onContextMenu);
  document.addEventListener('mousedown', (event) => {
    if (!event.target.closest('#menu')) close();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') close();
  });
  window.addEventListener('blur', close);
}

export function selectionCount() {
  return topSelected().length;
}

export function selectionHolds(test) {
  return topSelected().some((name) => test(get(name)));
}
