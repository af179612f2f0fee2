// The screen's text for assistive technology: a region out of sight that
// holds the visible screen's rows as text, which screen readers announce as
// it changes. A screen is put once it has stood still for a moment, so that
// a screen being drawn is not read half-way; the night clock is left out
// (the console gives its cells as spaces), so at the prompt the region
// changes only with the typed line. F2 and the page's button read the time
// left on demand.
'use strict';

const screenText = {
  region: document.getElementById('screen-text'),
  rows: document.getElementById('screen-rows'),
  // The rows the region holds, and those of the newest frame, waiting for
  // the screen to settle.
  shown: [],
  newest: null,
  timer: 0,
  waitingSince: 0,
  settleMs: 150,
  longestWaitMs: 1000,

  // A frame whose text changed (rows in JSON, code page 437 as Unicode).
  // A screen that never stands still is put all the same, once a second.
  framed(json) {
    this.newest = JSON.parse(json);
    const now = performance.now();
    if (!this.timer) this.waitingSince = now;
    clearTimeout(this.timer);
    const wait = Math.min(this.settleMs, this.waitingSince + this.longestWaitMs - now);
    this.timer = setTimeout(() => {
      this.timer = 0;
      this.settle();
    }, Math.max(wait, 0));
  },

  // A new screen (most of its rows changed) replaces the region's text, so
  // that it is read from the top; otherwise only the rows that changed are
  // put, such as the typed line.
  settle() {
    const rows = this.newest;
    const written = rows.filter((row, i) => row !== '' || (this.shown[i] || '') !== '').length;
    const changed = rows.filter((row, i) => row !== (this.shown[i] || '')).length;
    if (changed === 0) return;
    // The time read out belongs to the screen it was asked on.
    document.getElementById('time-left-text')?.remove();
    if (this.shown.length !== rows.length || changed * 2 > written) {
      this.rows.replaceChildren(...rows.map((row) => {
        const line = document.createElement('p');
        line.textContent = row;
        return line;
      }));
    } else {
      rows.forEach((row, i) => {
        if (row !== this.shown[i]) this.rows.children[i].textContent = row;
      });
    }
    this.shown = rows;
  },

  // The night clock as last shown, less the time since: the night goes on
  // while a page waits for a key or the game is paused.
  timeLeft() {
    const view = Module._web_clock_view();
    if (!view) return 'The night has not begun';
    const { readout, age } = JSON.parse(Module.UTF8ToString(view));
    const clock = /(\d+):(\d+(?:\.\d+)?)/.exec(readout);
    if (!clock) return 'The night has not begun';
    const left = (Number(clock[1]) * 60 + Number(clock[2])) * 1000 - age;
    const minutes = Math.floor(Math.max(left, 0) / 60000);
    if (minutes === 0) return 'Less than a minute left';
    return minutes === 1 ? '1 minute left' : `${minutes} minutes left`;
  },

  // Put anew each time, so that the same words are announced again.
  readTimeLeft() {
    if (!gamePage.running) return;
    document.getElementById('time-left-text')?.remove();
    const line = document.createElement('p');
    line.id = 'time-left-text';
    line.textContent = this.timeLeft();
    this.region.appendChild(line);
  },

  // The page's own key, which the game never sees: true when the event was it.
  keptKey(event) {
    if (event.code !== 'F2') return false;
    if (event.type === 'keydown') this.readTimeLeft();
    return true;
  },
};

document.getElementById('time-left').addEventListener('click', () => screenText.readTimeLeft());
