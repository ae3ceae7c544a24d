// Lining up several components: align to the component selected first, give them its size, or
// spread them evenly between the outermost two. Every new place goes through the server's
// SetBounds, as a move by the mouse does, as one step.
import { get, place } from './state.js';
import { topSelected } from './selection.js';
import { rectOf } from './surface.js';
import { send } from './connection.js';

// What each command makes of a rectangle on the form, given the first one's (Ref).
const aligners = {
  left: (r, ref) => ({ left: ref.left }),
  right: (r, ref) => ({ left: ref.left + ref.width - r.width }),
  top: (r, ref) => ({ top: ref.top }),
  bottom: (r, ref) => ({ top: ref.top + ref.height - r.height }),
  hcenter: (r, ref) => ({ left: ref.left + Math.round((ref.width - r.width) / 2) }),
  vcenter: (r, ref) => ({ top: ref.top + Math.round((ref.height - r.height) / 2) }),
  width: (r, ref) => ({ width: ref.width }),
  height: (r, ref) => ({ height: ref.height }),
  size: (r, ref) => ({ width: ref.width, height: ref.height }),
};

function commit(targets) {
  const bounds = [];
  for (const [name, rect] of targets) {
    const component = get(name);
    const now = rectOf(component);
    const next = {
      left: component.left + rect.left - now.left,
      top: component.top + rect.top - now.top,
      width: component.control ? rect.width : 0,
      height: component.control ? rect.height : 0,
    };
    place(name, next);
    bounds.push({ name, ...next });
  }
  if (bounds.length) send('/api/bounds', { bounds }).catch(() => {});
}

export function align(how) {
  const names = topSelected();
  if (names.length < 2) return;
  const ref = rectOf(get(names[0]));
  commit(names.slice(1).map((name) => {
    const rect = rectOf(get(name));
    return [name, { ...rect, ...aligners[how](rect, ref) }];
  }));
}

// Equal gaps between neighbours, the first and the last staying where they are.
export function distribute(axis) {
  const names = topSelected();
  if (names.length < 3) return;
  const [start, size] = axis === 'horizontal' ? ['left', 'width'] : ['top', 'height'];
  const rects = names.map((name) => [name, rectOf(get(name))])
    .sort((a, b) => a[1][start] - b[1][start]);
  const first = rects[0][1];
  const last = rects[rects.length - 1][1];
  const used = rects.reduce((sum, [, rect]) => sum + rect[size], 0);
  const gap = (last[start] + last[size] - first[start] - used) / (rects.length - 1);
  let at = first[start];
  const targets = [];
  for (const [name, rect] of rects) {
    targets.push([name, { ...rect, [start]: Math.round(at) }]);
    at += rect[size] + gap;
  }
  commit(targets.slice(1, -1));
}
