// The component palette, as the package's Register procedures filled it: a tab per page, a
// button per class with its bitmap and what it is (Text, Panel: under the bitmap; the class name
// on hover and beside it in the list view).
const $ = (selector) => document.querySelector(selector);

let pages = [];
let page = 0;
let tool = null;
let listView = false;

export function armed() {
  return tool;
}

export function arm(className) {
  tool = className;
  for (const button of document.querySelectorAll('.tool'))
    button.classList.toggle('armed', (button.dataset.class || null) === className);
  $('#surface').classList.toggle('armed', className !== null);
}

export function paletteIcon(className) {
  const entry = pages.flatMap((each) => each.components).find((c) => c.class === className);
  if (entry && entry.image) {
    const image = document.createElement('img');
    image.src = entry.image;
    image.alt = className;
    image.draggable = false;
    return image;
  }
  return document.createTextNode(className.replace(/^TWb/, ''));
}

// TWbTextInputField: "Text Input Field", which may wrap; the list view names the class.
function shortName(className) {
  return className.replace(/^TWb|^T(?=[A-Z])/, '').replace(/([a-z])([A-Z])/g, '$1\u200b$2');
}

function button(entry) {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = 'tool';
  element.dataset.class = entry.class;
  element.title = entry.class;
  element.draggable = true;
  element.append(paletteIcon(entry.class));
  const caption = document.createElement('span');
  caption.className = 'tool-caption';
  caption.textContent = shortName(entry.class);
  const label = document.createElement('span');
  label.className = 'tool-label';
  label.textContent = entry.class;
  element.append(caption, label);
  element.addEventListener('click', () => arm(tool === entry.class ? null : entry.class));
  element.addEventListener('dragstart', (event) => {
    event.dataTransfer.setData('application/x-wbforms-class', entry.class);
    event.dataTransfer.effectAllowed = 'copy';
  });
  return element;
}

export function showPalette() {
  const tabs = $('#palette-tabs');
  tabs.replaceChildren();
  pages.forEach((each, index) => {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(index === page));
    tab.textContent = each.name;
    tab.addEventListener('click', () => { page = index; showPalette(); });
    tabs.append(tab);
  });
  const buttons = $('#palette-buttons');
  buttons.replaceChildren(...(pages[page] ? pages[page].components : []).map(button));
  $('#palette').classList.toggle('list', listView);
  arm(tool);
}

export function setPages(list) {
  pages = list;
  showPalette();
}

export function toggleListView() {
  listView = !listView;
  showPalette();
}
