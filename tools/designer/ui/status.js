// The status line: what the designer last did or refused, with the ways out of a refusal as
// buttons beside it. An error stays until a later change succeeds.
const $ = (selector) => document.querySelector(selector);

let showingError = false;

// Actions: [{label, title, run}], buttons after the text.
export function say(text, error = false, actions = []) {
  const message = $('#message');
  message.replaceChildren(document.createTextNode(text));
  for (const action of actions) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'way-out';
    button.textContent = action.label;
    if (action.title) button.title = action.title;
    button.addEventListener('click', () => {
      message.replaceChildren();
      message.classList.remove('error');
      showingError = false;
      action.run();
    });
    message.append(' ', button);
  }
  message.classList.toggle('error', error);
  showingError = error;
}

// A change went through: a refusal shown before it no longer stands.
export function succeeded(text = '') {
  if (showingError || text) say(text);
}
