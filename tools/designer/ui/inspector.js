// The object inspector: an editor per property type for the selected components. With several
// selected it shows the properties they all have (a value where they agree, empty where they
// differ), and an edit goes to all of them as one step of undo.
import { get, form } from './state.js';
import { selected, select } from './selection.js';
import { send, api } from './connection.js';

const $ = (selector) => document.querySelector(selector);
const expanded = new Set(['Font']);
let lastEdit = null;  // {names, property, value}: what was sent last

export const colourNames = [
  'clBlack', 'clMaroon', 'clGreen', 'clOlive', 'clNavy', 'clPurple', 'clTeal', 'clGray',
  'clSilver', 'clRed', 'clLime', 'clYellow', 'clBlue', 'clFuchsia', 'clAqua', 'clWhite', 'clNone',
];

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// The properties every one of Lists has, in the first one's order, with the value where they
// all agree (differs: they do not).
function shared(lists) {
  const result = [];
  for (const property of lists[0]) {
    const others = lists.slice(1).map((list) => list.find((p) => p.name === property.name && p.kind === property.kind));
    if (others.some((other) => !other)) continue;
    if (property.kind === 'object') {
      result.push({ ...property, properties: shared([property.properties, ...others.map((o) => o.properties)]) });
      continue;
    }
    const differs = others.some((other) => !same(other.value, property.value));
    result.push({ ...property, differs });
  }
  return result;
}

function editedNames() {
  const names = selected();
  return names.length ? names : [form.name];
}

// The form is read with the components' places alone; their properties come when the inspector
// first shows them.
const asked = new Set();
async function fetchProperties(names) {
  const wanted = names.filter((name) => !asked.has(name));
  if (!wanted.length) return;
  for (const name of wanted) asked.add(name);
  try {
    const answer = await api(`/api/components?names=${encodeURIComponent(wanted.join(','))}`);
    for (const component of answer.components) {
      const held = get(component.name);
      if (held && !held.properties) held.properties = component.properties;
    }
  } finally {
    for (const name of wanted) asked.delete(name);
  }
  showInspector();
}

export function showInspector() {
  const components = editedNames().map(get).filter(Boolean);
  const body = $('#properties tbody');
  const missing = components.filter((component) => !component.properties);
  if (missing.length) {
    fetchProperties(missing.map((component) => component.name)).catch(() => {});
    return;
  }
  const focused = document.activeElement && document.activeElement.dataset
    ? document.activeElement.dataset.path : undefined;
  body.replaceChildren();
  if (!components.length) return;
  const [first] = components;
  if (components.length === 1) {
    $('#inspector-title').textContent = `${first.name}: ${first.class}`;
    body.append(row('Name', textEditor('Name', { value: first.name }, (value) => value)));
    addProperties(body, first.properties, '', false);
  } else {
    $('#inspector-title').textContent = `${components.length} components: what they all have`;
    $('#inspector-title').title = components.map((c) => c.name).join(', ');
    addProperties(body, shared(components.map((c) => c.properties)), '', false);
  }
  if (focused) {
    const again = body.querySelector(`[data-path="${CSS.escape(focused)}"]`);
    if (again) again.focus();
  }
}

function addProperties(body, properties, prefix, nested) {
  for (const property of properties) {
    const path = prefix + property.name;
    if (property.kind === 'object') {
      const open = expanded.has(path);
      const label = document.createElement('span');
      label.className = 'group';
      label.dataset.group = path;
      label.textContent = `${open ? '\u25be' : '\u25b8'} ${property.name}`;
      label.addEventListener('click', () => {
        if (open) expanded.delete(path); else expanded.add(path);
        showInspector();
      });
      const tr = row(label, document.createTextNode(`(${property.class})`));
      if (nested) tr.classList.add('nested');
      body.append(tr);
      if (open) addProperties(body, property.properties, `${path}.`, true);
      continue;
    }
    const tr = row(property.name, editorFor(path, property));
    if (nested) tr.classList.add('nested');
    body.append(tr);
  }
}

function row(label, editor) {
  const tr = document.createElement('tr');
  const name = document.createElement('td');
  name.append(label);
  const value = document.createElement('td');
  value.append(editor);
  tr.append(name, value);
  return tr;
}

function setProperty(path, value) {
  const names = editedNames();
  lastEdit = { names, property: path, value };
  const sent = send('/api/property', { names, property: path, value });
  if (path === 'Name') sent.then((answer) => select([answer.change.component])).catch(() => {});
  else sent.catch(() => {});
}

// Every character a Latin-1 page cannot hold, as a numeric character reference (&#8217;): a
// form's texts are mark-up, and a browser shows the character.
function withReferences(value) {
  const write = (text) => [...text].map((c) => (c.codePointAt(0) > 0xff ? `&#${c.codePointAt(0)};` : c)).join('');
  return Array.isArray(value) ? value.map(write) : write(value);
}

// The refused text sent again with its characters written as references; the field shows it.
export function sendWithReferences() {
  if (!lastEdit) return;
  const { names, property } = lastEdit;
  const value = withReferences(lastEdit.value);
  lastEdit = { names, property, value };
  const field = $(`#properties [data-path="${CSS.escape(property)}"]`);
  if (field) field.value = Array.isArray(value) ? value.join('\n') : value;
  send('/api/property', { names, property, value }).catch(() => {});
}

function textEditor(path, property, convert) {
  const input = document.createElement('input');
  input.type = 'text';
  input.value = property.differs ? '' : property.value;
  if (property.differs) input.placeholder = '(they differ)';
  input.dataset.path = path;
  input.spellcheck = false;
  input.addEventListener('change', () => setProperty(path, convert(input.value)));
  return input;
}

function integerEditor(path, property) {
  const input = document.createElement('input');
  input.type = 'number';
  input.step = '1';
  input.min = String(property.min);
  input.max = String(property.max);
  input.value = property.differs ? '' : String(property.value);
  if (property.differs) input.placeholder = '(they differ)';
  input.dataset.path = path;
  input.addEventListener('change', () => {
    const number = Number(input.value);
    if (input.value.trim() === '' || !Number.isInteger(number)) {
      $('#message').textContent = `${property.name}: expected a whole number`;
      $('#message').classList.add('error');
      input.value = property.differs ? '' : String(property.value);
      return;
    }
    setProperty(path, number);
  });
  return input;
}

function colourEditor(path, property) {
  const box = document.createElement('div');
  box.className = 'colour';
  const text = textEditor(path, property, (value) => value.trim());
  text.setAttribute('list', 'colour-names');
  const chooser = document.createElement('input');
  chooser.type = 'color';
  chooser.title = 'Choose a colour';
  chooser.value = !property.differs && property.rgb ? property.rgb : '#ffffff';
  chooser.dataset.chooser = path;
  chooser.addEventListener('change', () => setProperty(path, chooser.value));
  box.append(text, chooser);
  return box;
}

function booleanEditor(path, property) {
  const input = document.createElement('input');
  input.type = 'checkbox';
  input.checked = !property.differs && property.value;
  input.indeterminate = Boolean(property.differs);
  input.dataset.path = path;
  input.addEventListener('change', () => setProperty(path, input.checked));
  return input;
}

function enumerationEditor(path, property) {
  const choice = document.createElement('select');
  if (property.differs) choice.append(new Option('(they differ)', ''));
  for (const name of property.names) choice.append(new Option(name, name));
  choice.value = property.differs ? '' : property.value;
  choice.dataset.path = path;
  choice.addEventListener('change', () => { if (choice.value) setProperty(path, choice.value); });
  return choice;
}

function linesEditor(path, property) {
  const area = document.createElement('textarea');
  area.value = property.differs ? '' : property.value.join('\n');
  if (property.differs) area.placeholder = '(they differ)';
  area.rows = Math.min(Math.max(property.value.length, 2), 8);
  area.dataset.path = path;
  area.spellcheck = false;
  area.title = 'One line per item';
  area.addEventListener('change', () => {
    setProperty(path, area.value === '' ? [] : area.value.replace(/\r/g, '').split('\n'));
  });
  return area;
}

function editorFor(path, property) {
  switch (property.kind) {
    case 'integer':
      return integerEditor(path, property);
    case 'boolean':
      return booleanEditor(path, property);
    case 'enumeration':
      return enumerationEditor(path, property);
    case 'color':
      return colourEditor(path, property);
    case 'strings':
      return linesEditor(path, property);
    default:
      return textEditor(path, property, (value) => value);
  }
}
