// Keeping up with the form: another page (tab or window) changes it, or another designer or
// program saves its file. The designer holds a request for news until there is some; one page
// of this browser asks at a time (a browser opens few connections to one server, and every page
// holding one would leave none for the rest) and passes what it hears to the others.
import { api, seenVersion, token } from './connection.js';

const channel = new BroadcastChannel(`wbforms-news-${token}`);
let heard = { version: 0, disk: false };
let listener = () => {};

function hear(news) {
  heard = { version: Math.max(heard.version, news.version), disk: news.disk };
  listener(news);
}

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Asks for news for as long as the page is open; a failed request (the designer ended, a lost
// connection) is asked again a moment later.
async function watch() {
  for (;;) {
    const since = Math.max(heard.version, seenVersion() || 0);
    try {
      const news = await api(`/api/events?since=${since}&disk=${heard.disk ? 1 : 0}`);
      channel.postMessage(news);
      hear(news);
    } catch {
      await pause(1000);
    }
  }
}

// OnNews({version, disk}) runs whenever the form's version passes what was heard or the file on
// disk starts or stops differing from what the designer saved.
export function follow(onNews) {
  listener = onNews;
  channel.addEventListener('message', (event) => hear(event.data));
  if (navigator.locks) navigator.locks.request(`wbforms-news-${token}`, watch);
  else watch();
}
