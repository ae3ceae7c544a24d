// Undo, redo and the clipboard. Every change is one step on the server, however many
// components it touched; each page takes back its own steps. The clipboard is the system's:
// what Copy gives is form-file text, which another tab, another designer or a text editor
// takes as it is.
import { form, get } from './state.js';
import { topSelected, selected, select } from './selection.js';
import { send } from './connection.js';
import { view } from './surface.js';

// What this designer put on the clipboard last, and whether it was cut: a cut pasted keeps its
// names, a copy gets new ones. Text from elsewhere (another designer, an editor) keeps its
// names where they are free, as a cut does. Kept for every tab of this designer.
const kMine = 'wbforms-clipboard';

function remember(text, cut) {
  try {
    localStorage.setItem(kMine, JSON.stringify({ text, cut }));
  } catch {
    // A browser that keeps nothing: the next paste takes the text as a copy of this designer's.
  }
}

function mine() {
  try {
    return JSON.parse(localStorage.getItem(kMine)) || null;
  } catch {
    return null;
  }
}

export function undo() {
  return send('/api/undo', {}).catch(() => {});
}

export function redo() {
  return send('/api/redo', {}).catch(() => {});
}

async function copied(names) {
  const answer = await send('/api/copy', { names });
  return answer.text;
}

// The text goes to the system's clipboard; where the browser does not let it (no permission),
// this designer's pages still paste it.
async function toClipboard(text, cut) {
  remember(text, cut);
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Kept in this designer only.
  }
}

// A copy or cut on its way to the clipboard: a paste right after it waits for it.
let copying = null;

async function copyOrCut(cut) {
  const names = topSelected();
  if (!names.length) return false;
  let done;
  copying = new Promise((resolve) => { done = resolve; });
  try {
    await toClipboard(await copied(names), cut);
  } catch {
    return false;
  } finally {
    done();
    copying = null;
  }
  if (cut) await send('/api/delete', { names }).catch(() => {});
  return true;
}

export function copy() {
  return copyOrCut(false);
}

export function cut() {
  return copyOrCut(true);
}

// Into the selected container; else beside the first selected component; else on the form.
function pasteTarget() {
  const first = get(selected()[0]);
  if (!first) return form.name;
  if (first.acceptsControls && selected().length === 1) return first.name;
  return first.parent || form.name;
}

async function clipboardText() {
  try {
    return await navigator.clipboard.readText();
  } catch {
    const kept = mine();
    return kept ? kept.text : '';
  }
}

// Text: what to paste (a paste event brings it; the toolbar reads the clipboard).
export async function paste(text = null, parent = pasteTarget(), offset = 0) {
  let given = text;
  if (copying) {
    // What the clipboard held before the copy came with the key press: the copy is newer.
    await copying;
    given = null;
  }
  const pasted = given || await clipboardText();
  if (!pasted || !pasted.trim()) return;
  const kept = mine();
  const keepNames = !kept || kept.text !== pasted || kept.cut;
  const answer = await send('/api/paste', { text: pasted, parent, dx: offset, dy: offset, keepNames })
    .catch(() => null);
  if (answer) select(answer.change.created);
}

// A copy beside the originals, one grid step down and to the right, in the same container; the
// clipboard stays as it was.
export async function duplicate() {
  const names = topSelected();
  if (!names.length) return;
  const parent = get(names[0]).parent || form.name;
  let text;
  try {
    text = await copied(names);
  } catch {
    return;
  }
  const answer = await send('/api/paste', { text, parent, dx: view.grid, dy: view.grid })
    .catch(() => null);
  if (answer) select(answer.change.created);
}

export function remove() {
  const names = topSelected();
  if (names.length) send('/api/delete', { names }).catch(() => {});
}

export function reorder(where) {
  for (const name of topSelected()) send('/api/order', { name, where }).catch(() => {});
}
