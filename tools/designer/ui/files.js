// The form's file: saving (and saving as another file beside it), opening another form of the
// directory, reading the file again when another designer or program saved it, and the
// changes interrupted designers left (FORM.unsaved, FORM.unsaved-2, ...).
import { api, send } from './connection.js';
import { form } from './state.js';
import { say } from './status.js';

const $ = (selector) => document.querySelector(selector);
let reloadForm = async () => {};
let keptDisk = false;  // the user chose to keep this form over the changed file

function fileName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

export async function save(overwrite = false) {
  try {
    await send('/api/save', { overwrite });
    say(`Saved ${form.file}`);
  } catch (error) {
    if (error.status === 409 && window.confirm(`${error.message}. Save over it?`)) return save(true);
    say(error.status === 409 ? `Not saved: ${error.message}` : error.message, true);
  }
  return undefined;
}

// Another .dfm file beside this one; the designer designs that file from then on.
export async function saveAs(name = window.prompt('Save as (a .dfm file in the same folder):',
  fileName(form.file)), overwrite = false) {
  if (!name) return;
  const file = name.endsWith('.dfm') ? name : `${name}.dfm`;
  try {
    await send('/api/save', { as: file, overwrite });
    await reloadForm();
    say(`Saved as ${form.file}`);
  } catch (error) {
    if (error.status === 409 && window.confirm(`${error.message}. Replace it?`)) {
      await saveAs(file, true);
      return;
    }
    say(error.message, true);
  }
}

async function open(file, discard = false) {
  try {
    await send('/api/open', { file, discard });
    $('#open-dialog').close();
    await reloadForm();
    say(`Opened ${form.file}`);
  } catch (error) {
    if (error.status === 409 && error.data.unsaved &&
        window.confirm(`${form.file} has changes that are not saved. Open ${file} without them?`)) {
      await open(file, true);
      return;
    }
    say(error.message, true);
  }
}

// The form files of the directory, each a button that opens it.
export async function showOpen() {
  const dialog = $('#open-dialog');
  const list = $('#open-list');
  list.replaceChildren();
  let forms = [];
  try {
    forms = (await api('/api/forms')).forms;
  } catch (error) {
    say(error.message, true);
    return;
  }
  for (const name of forms) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = name;
    button.dataset.form = name;
    button.disabled = name === fileName(form.file);
    button.addEventListener('click', () => open(name));
    item.append(button);
    list.append(item);
  }
  if (!dialog.open) dialog.showModal();
}

// The file on disk is no longer what this designer read or saved.
export function showDisk(changed) {
  if (!changed) keptDisk = false;
  $('#disk').hidden = !changed || keptDisk;
  $('#disk-file').textContent = fileName(form.file);
}

async function reloadFromDisk() {
  try {
    await send('/api/reload', {});
    $('#disk').hidden = true;
    say(`Read ${fileName(form.file)} again (Undo brings this page's form back)`);
  } catch (error) {
    say(error.message, true);
  }
}

// Every rescue file, newest first, with when it was written.
export function showRecoveries(recoveries = []) {
  const list = $('#recovery-list');
  list.replaceChildren();
  $('#recovery').hidden = recoveries.length === 0;
  for (const rescue of recoveries) {
    const item = document.createElement('li');
    item.dataset.file = rescue.file;
    const name = document.createElement('code');
    name.textContent = fileName(rescue.file);
    const time = document.createElement('time');
    const when = new Date(rescue.time * 1000);
    time.dateTime = when.toISOString();
    time.textContent = when.toLocaleString();
    const recover = document.createElement('button');
    recover.type = 'button';
    recover.textContent = 'Recover';
    recover.addEventListener('click', () => recovery(rescue.file, true));
    const discard = document.createElement('button');
    discard.type = 'button';
    discard.textContent = 'Discard';
    discard.addEventListener('click', () => recovery(rescue.file, false));
    item.append(name, ' written ', time, ' ', recover, ' ', discard);
    list.append(item);
  }
}

async function recovery(file, recover) {
  try {
    await send('/api/recovery', { file, recover });
    say(recover ? `Recovered the changes in ${fileName(file)}: save to keep them`
      : `Discarded ${fileName(file)}`);
  } catch (error) {
    say(error.message, true);
  }
}

export function startFiles(reload) {
  reloadForm = reload;
  $('#disk-reload').addEventListener('click', reloadFromDisk);
  $('#disk-keep').addEventListener('click', () => {
    keptDisk = true;
    $('#disk').hidden = true;
  });
  $('#open-close').addEventListener('click', () => $('#open-dialog').close());
}
