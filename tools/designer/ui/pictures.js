// Each control's own picture, painted by the server, as images of its own under its children's
// boxes. A picture is asked for again only when its control asked to be repainted (or was
// sized), and only once it comes into view: a move repaints nothing. A large control (a page
// of thousands of components) is painted in tiles, and only the tiles in view are asked for.
// What is in view is worked out from the form's places when the view scrolls, zooms or the form
// changes, never per frame, so that a key press costs the same however many controls there are.
import { withToken } from './connection.js';

const kTile = 512;
const kWhole = 1024;  // a control up to this wide and tall is one picture

const pictures = new Map();  // name -> {version, width, height, tiles: Map(key -> tile)}
// Every request has an address of its own: the browser keeps images by address.
let asked = 0;

// The tiles of a control of Width x Height: one for a small control.
function tilesOf(width, height, rect) {
  const size = width <= kWhole && height <= kWhole ? Math.max(width, height) : kTile;
  const tiles = [];
  const firstX = Math.max(0, Math.floor(rect.left / size));
  const firstY = Math.max(0, Math.floor(rect.top / size));
  for (let y = firstY * size; y < Math.min(height, rect.bottom); y += size)
    for (let x = firstX * size; x < Math.min(width, rect.right); x += size)
      tiles.push({ x, y, w: Math.min(size, width - x), h: Math.min(size, height - y) });
  return tiles;
}

function pictureOf(name, component) {
  let picture = pictures.get(name);
  if (!picture || picture.width !== component.width || picture.height !== component.height) {
    if (picture) forget(name);
    picture = { version: 0, width: component.width, height: component.height, tiles: new Map() };
    pictures.set(name, picture);
  }
  return picture;
}

// A picture is an image, not a canvas: a canvas is a layer of its own that the browser puts
// together anew every frame, hundreds of them on a large form.
function tileImage(box, tile) {
  const image = document.createElement('img');
  image.className = 'picture';
  image.alt = '';
  image.draggable = false;
  image.style.left = `${tile.x}px`;
  image.style.top = `${tile.y}px`;
  box.prepend(image);
  return image;
}

// The pixels the control left alone show what lies under it.
function keyOut(context, width, height) {
  const pixels = context.getImageData(0, 0, width, height);
  const data = pixels.data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] === 1 && data[i + 1] === 254 && data[i + 2] === 3) data[i + 3] = 0;
  context.putImageData(pixels, 0, 0);
}

async function paintTile(name, picture, held) {
  const version = picture.version;
  held.painted = version;
  const { x, y, w, h } = held.tile;
  const whole = x === 0 && y === 0 && w === picture.width && h === picture.height;
  const part = whole ? '' : `&x=${x}&y=${y}&w=${w}&h=${h}`;
  const image = new Image();
  asked += 1;
  image.src = withToken(`/api/picture/${encodeURIComponent(name)}.png?n=${asked}${part}`);
  try {
    await image.decode();
  } catch {
    held.painted = -1;  // asked again with the next change or scroll
    return;
  }
  if (picture.version !== version || pictures.get(name) !== picture) return;
  // The page showed a new size before the server had it: the picture is of the old one.
  if (image.width !== w || image.height !== h) {
    held.painted = -1;
    return;
  }
  const canvas = new OffscreenCanvas(image.width, image.height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(image, 0, 0);
  keyOut(context, canvas.width, canvas.height);
  const blob = await canvas.convertToBlob();
  if (picture.version !== version || pictures.get(name) !== picture) return;
  if (held.url) URL.revokeObjectURL(held.url);
  held.url = URL.createObjectURL(blob);
  held.image.width = image.width;
  held.image.height = image.height;
  held.image.src = held.url;
}

// Paints what shows of the control in Box: Rect is the part in view, in the control's pixels.
export function paintPicture(name, component, box, rect) {
  if (component.width <= 0 || component.height <= 0) return;
  const picture = pictureOf(name, component);
  for (const tile of tilesOf(component.width, component.height, rect)) {
    const key = `${tile.x},${tile.y}`;
    let held = picture.tiles.get(key);
    if (!held) {
      held = { tile, image: tileImage(box, tile), url: '', painted: -1 };
      picture.tiles.set(key, held);
    } else if (held.image.parentElement !== box) {
      box.prepend(held.image);
    }
    if (held.painted !== picture.version) paintTile(name, picture, held);
  }
}

// The control asked to be repainted: its tiles are asked for again when in view.
export function repaintPicture(name) {
  const picture = pictures.get(name);
  if (picture) picture.version += 1;
  return Boolean(picture);
}

// Whether the picture was painted at another size than the control has now.
export function paintedAtOtherSize(name, component) {
  const picture = pictures.get(name);
  return Boolean(picture) && (picture.width !== component.width || picture.height !== component.height);
}

export function forget(name) {
  const picture = pictures.get(name);
  if (!picture) return;
  for (const held of picture.tiles.values()) {
    if (held.url) URL.revokeObjectURL(held.url);
    held.image.remove();
  }
  pictures.delete(name);
}

export function forgetAll() {
  for (const name of [...pictures.keys()]) forget(name);
}

// A box made anew (its old one went) gets the images painted already.
export function adopt(name, box) {
  const picture = pictures.get(name);
  if (picture) for (const held of picture.tiles.values()) box.prepend(held.image);
}
