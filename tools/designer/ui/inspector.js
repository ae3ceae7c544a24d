// The object inspector: an editor per property type for the component selected first.
import { get } from './state.js';
import { selected, primary, select } from './selection.js';
import { send } from './connection.js';

const $ = (selector) => document.querySelector(selector);
const expanded = new Set(['Font']);

export const colourNames = [
  'clBlack', 'clMaroon', 'clGreen', 'clOlive', 'clNavy', 'clPurple', 'clTeal', 'clGray',
  'clSilver', 'clRed', 'clLime', 'clYellow', 'clBlue', 'clFuchsia', 'clAqua', 'clWhite', 'clNone',
];

export function showInspector() {
  const component = get(primary());
  const body = $('#properties tbody');
  const focused = document.activeElement && document.activeElement.dataset
    ? document.activeElement.dataset.path : undefined;
  body.replaceChildren();
  if (!component) return;
  const count = selected().length;
  $('#inspector-title').textContent = `${component.name}: ${component.class}` +
    (count > 1 ? ` (and ${count - 1} more selected)` : '');
  body.append(row('Name', textEditor('Name', component.name, (value) => value)));
  addProperties(body, component.properties, '', false);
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
  const name = primary();
  const sent = send('/api/property', { name, property: path, value });
  if (path === 'Name') sent.then((answer) => select([answer.change.component])).catch(() => {});
  else sent.catch(() => {});
}

function textEditor(path, value, convert) {
  const input = document.createElement('input');
  input.type = 'text';
  input.value = value;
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
  input.value = String(property.value);
  input.dataset.path = path;
  input.addEventListener('change', () => {
    const number = Number(input.value);
    if (input.value.trim() === '' || !Number.isInteger(number)) {
      $('#message').textContent = `${property.name}: expected a whole number`;
      $('#message').classList.add('error');
      input.value = String(property.value);
      return;
    }
    setProperty(path, number);
  });
  return input;
}

function colourEditor(path, property) {
  const box = document.createElement('div');
  box.className = 'colour';
  const text = textEditor(path, property.value, (value) => value.trim());
  text.setAttribute('list', 'colour-names');
  const chooser = document.createElement('input');
  chooser.type = 'color';
  chooser.title = 'Choose a colour';
  chooser.value = property.rgb || '#ffffff';
  chooser.dataset.chooser = path;
  chooser.addEventListener('change', () => setProperty(path, chooser.value));
  box.append(text, chooser);
  return box;
}

function editorFor(path, property) {
  switch (property.kind) {
    case 'integer':
      return integerEditor(path, property);
    case 'boolean': {
      const input = document.createElement('input');
      input.type = 'checkbox';
      input.checked = property.value;
      input.dataset.path = path;
      input.addEventListener('change', () => setProperty(path, input.checked));
      return input;
    }
    case 'enumeration': {
      const choice = document.createElement('select');
      for (const name of property.names) choice.append(new Option(name, name));
      choice.value = property.value;
      choice.dataset.path = path;
      choice.addEventListener('change', () => setProperty(path, choice.value));
      return choice;
    }
    case 'color':
      return colourEditor(path, property);
    case 'strings': {
      const area = document.createElement('textarea');
      area.value = property.value.join('\n');
      area.rows = Math.min(Math.max(property.value.length, 2), 8);
      area.dataset.path = path;
      area.spellcheck = false;
      area.title = 'One line per item';
      area.addEventListener('change', () => {
        setProperty(path, area.value === '' ? [] : area.value.replace(/\r/g, '').split('\n'));
      });
      return area;
    }
    default:
      return textEditor(path, property.value, (value) => value);
  }
}
