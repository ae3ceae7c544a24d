// Undo, redo and the clipboard. Every change is one step on the server, however many
// components it touched; the clipboard holds what Copy gave as form-file text.
import { form, get } from './state.js';
import { topSelected, selected, select } from './selection.js';
import { send } from './connection.js';
import { view } from './surface.js';

// What Copy gave, as a promise: a paste right after a copy waits for it.
let clipboard = Promise.resolve(null);

export function undo() {
  return send('/api/undo', {}).catch(() => {});
}

export function redo() {
  return send('/api/redo', {}).catch(() => {});
}

export async function copy() {
  const names = topSelected();
  if (!names.length) return false;
  const copied = send('/api/copy', { names }).then((answer) => answer.text);
  clipboard = copied.catch(() => null);
  return (await clipboard) !== null;
}

export async function cut() {
  const names = topSelected();
  if (await copy()) await send('/api/delete', { names }).catch(() => {});
}

// Into the selected container; else beside the first selected component; else on the form.
function pasteTarget() {
  const first = get(selected()[0]);
  if (!first) return form.name;
  if (first.acceptsControls && selected().length === 1) return first.name;
  return first.parent || form.name;
}

export async function paste(parent = pasteTarget(), offset = 0) {
  const text = await clipboard;
  if (!text) return;
  const answer = await send('/api/paste', { text, parent, dx: offset, dy: offset })
    .catch(() => null);
  if (answer) select(answer.change.created);
}

// A copy beside the originals, one grid step down and to the right, in the same container.
export async function duplicate() {
  const names = topSelected();
  if (!names.length) return;
  const parent = get(names[0]).parent || form.name;
  if (await copy()) await paste(parent, view.grid);
}

export function remove() {
  const names = topSelected();
  if (names.length) send('/api/delete', { names }).catch(() => {});
}

export function reorder(where) {
  for (const name of topSelected()) send('/api/order', { name, where }).catch(() => {});
}
