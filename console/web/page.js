// The page around the game: draws the frames the console publishes on the
// canvas, feeds the keys to its key queue, shows its error report as a
// dialog, and says when the game has ended. Runs on the browser's thread,
// which never waits for the game's threads.
'use strict';

// The console's key codes (console/key_queue.h).
const keyCode = {
  backspace: 8, tab: 9, enter: 13, escape: 27, del: 21248,
  shiftLeft: 100304, shiftRight: 100303, ctrlLeft: 100306, ctrlRight: 100305,
  altLeft: 100308, altRight: 100307, pause: 100019, ctrlBreak: 100318,
};

// Keys named by KeyboardEvent.key: the same on every layout, and the
// keypad's keys without Num Lock.
const namedKeys = {
  ArrowUp: 18432, ArrowLeft: 19200, ArrowRight: 19712, ArrowDown: 20480,
  Home: 18176, PageUp: 18688, End: 20224, PageDown: 20736, Insert: 20992, Delete: keyCode.del,
  F11: 34048, F12: 34304, Escape: keyCode.escape, Tab: keyCode.tab,
};
// F1 to F10 have consecutive PC extended codes.
for (let n = 1; n <= 10; n++) namedKeys['F' + n] = 15104 + (n - 1) * 256;

// Modifiers by the physical key, left and right apart.
const modifierKeys = {
  ShiftLeft: keyCode.shiftLeft, ShiftRight: keyCode.shiftRight,
  ControlLeft: keyCode.ctrlLeft, ControlRight: keyCode.ctrlRight,
  AltLeft: keyCode.altLeft, AltRight: keyCode.altRight,
};
const modifierPairs = [
  ['Shift', keyCode.shiftLeft, keyCode.shiftRight],
  ['Control', keyCode.ctrlLeft, keyCode.ctrlRight],
  ['Alt', keyCode.altLeft, keyCode.altRight],
];

const root = document.documentElement;
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const dialog = document.getElementById('report');

const gamePage = {
  running: false,
  frameAsked: false,
  image: null,
  // The console's code of each physical key held, as its press gave it:
  // the release goes to the same code whatever the modifiers do meanwhile.
  held: new Map(),

  started() {
    this.running = true;
    Module._web_set_page_hidden(document.hidden);
    root.dataset.game = 'running';
  },

  // The frame thread published a frame: one animation frame puts it.
  framePublished() {
    if (this.frameAsked) return;
    this.frameAsked = true;
    requestAnimationFrame(() => this.drawFrame());
  },

  drawFrame() {
    this.frameAsked = false;
    const view = Module._web_take_frame() >> 2;
    const [pixels, width, height, top, bottom, text] = Module.HEAP32.subarray(view, view + 6);
    if (pixels === 0) return;
    if (text !== 0) screenText.framed(Module.UTF8ToString(text));
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      this.image = new ImageData(width, height);
      placeCanvas();
    }
    // ImageData cannot wrap the shared heap: the changed rows are copied.
    const start = top * width * 4, end = bottom * width * 4;
    this.image.data.set(Module.HEAPU8.subarray(pixels + start, pixels + end), start);
    context.putImageData(this.image, 0, 0, 0, top, width, bottom - top);
  },

  // The error report's box opened, closed or chose another button: the
  // dialog shows the box the console laid out, as it is now.
  dialogChanged() {
    const view = Module._web_dialog_view();
    if (!view) {
      if (dialog.open) dialog.close();
      return;
    }
    const box = JSON.parse(Module.UTF8ToString(view));
    document.getElementById('report-caption').textContent = box.caption;
    document.getElementById('report-text').replaceChildren(...box.lines.map((line) => {
      const p = document.createElement('p');
      p.textContent = line;
      return p;
    }));
    const buttons = document.getElementById('report-buttons');
    buttons.replaceChildren(...box.buttons.map((label, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => Module._web_dialog_click(index));
      return button;
    }));
    if (!dialog.open) dialog.showModal();
    buttons.children[box.chosen].focus();
  },
};

// While the report is open, the keys pressed are the box's, as the
// console's key codes: it answers them as in the window (Y, N, Enter,
// Escape as Yes, Tab and the arrows between the buttons, Ctrl+Break).
function onDialogKey(event) {
  const code = pressCode(event);
  if (code !== 0) Module._web_dialog_key(code);
}

// The largest whole number of device pixels for each frame pixel that fits
// the room above the notes, centred on black, every frame pixel an exact
// square block at any devicePixelRatio; a room smaller than the frame shows
// it whole, scaled down to fit, blended. The place and the scale go in a
// transform: layout rounds lengths to 1/64 of a CSS pixel, so that at 1.5 a
// canvas placed by left and width lands a sliver off whole device pixels
// and blends its edges, while a transform keeps the exact fractions.
function placeCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const room = document.getElementById('room').getBoundingClientRect();
  const roomWidth = Math.floor(room.width * ratio);
  const roomHeight = Math.floor(room.height * ratio);
  const fits = Math.min(roomWidth / canvas.width, roomHeight / canvas.height);
  const scale = fits >= 1 ? Math.floor(fits) : fits;
  const width = Math.floor(canvas.width * scale), height = Math.floor(canvas.height * scale);
  const left = Math.floor((roomWidth - width) / 2);
  const top = Math.floor((roomHeight - height) / 2);
  canvas.style.width = canvas.width + 'px';
  canvas.style.height = canvas.height + 'px';
  canvas.style.imageRendering = fits >= 1 ? '' : 'auto';
  canvas.style.transform = `translate(${left / ratio}px, ${top / ratio}px) scale(${scale / ratio})`;
}

// A new devicePixelRatio (the page zoomed, or moved to another screen)
// fires no resize when the page keeps its size in CSS pixels.
function watchPixelRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    placeCanvas();
    watchPixelRatio();
  }, { once: true });
}

// A modifier that the event says is up, but the console holds, was let go
// where the page could not see it: let go of it before the key counts.
function letGoOfModifiersUp(event) {
  for (const [name, left, right] of modifierPairs) {
    if (event.getModifierState(name)) continue;
    for (const code of [left, right]) Module._web_release_held_key(code);
  }
}

function syncLockKeys(event) {
  const numLockWithCtrl = event.type === 'keydown' && event.code === 'NumLock' && event.ctrlKey;
  Module._web_sync_lock_keys(event.getModifierState('CapsLock'), event.getModifierState('NumLock'),
    event.getModifierState('ScrollLock'), numLockWithCtrl);
}

// The console's code for a press, as the window gives it; 0 for keys it
// does not know.
function pressCode(event) {
  if (event.code in modifierKeys) return modifierKeys[event.code];
  if (event.code === 'Pause') return event.ctrlKey ? keyCode.ctrlBreak : keyCode.pause;
  const ctrl = event.ctrlKey, shift = event.shiftKey;
  switch (event.key) {
    case 'Enter': return keyCode.enter;
    // Ctrl+Backspace types Delete's character in the window.
    case 'Backspace': return ctrl ? keyCode.del : keyCode.backspace;
  }
  if (event.key in namedKeys) return namedKeys[event.key];
  if ([...event.key].length !== 1) return 0;
  let c = event.key.codePointAt(0);
  if (c > 255) return 0;
  // With Ctrl a letter comes as its control character, Shift picking its case.
  const letter = event.key.toLowerCase();
  if (ctrl && letter >= 'a' && letter <= 'z') c = letter.charCodeAt(0) - 96;
  return Module._web_key_code_for_character(c, ctrl, shift);
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else root.requestFullscreen().catch(() => {});
}

function onKey(event) {
  // An on-screen keyboard's press names no key: what it types reaches the
  // game from the field it types in (touch.js).
  if (event.key === 'Unidentified' || event.keyCode === 229) return;
  if (!gamePage.running) return;
  event.preventDefault();
  if (dialog.open && event.type === 'keydown') {
    onDialogKey(event);
    return;
  }
  if (screenText.keptKey(event)) return;
  letGoOfModifiersUp(event);
  syncLockKeys(event);
  if (['NumLock', 'CapsLock', 'ScrollLock'].includes(event.code)) return;
  if (event.type === 'keydown') {
    const code = pressCode(event);
    if (code === 0) return;
    // Alt+Enter belongs to the page; the queue leaves it out as well.
    if (code === keyCode.enter && event.altKey) toggleFullScreen();
    gamePage.held.set(event.code, code);
    Module._web_key_pressed(code);
    return;
  }
  const code = gamePage.held.get(event.code);
  if (code === undefined) return;
  gamePage.held.delete(event.code);
  if (Object.values(modifierKeys).includes(code)) Module._web_release_held_key(code);
  else Module._web_key_released(code);
}

function ended(status) {
  gamePage.running = false;
  if (dialog.open) dialog.close();
  root.dataset.game = 'ended';
  root.dataset.exitStatus = String(status);
  document.getElementById('ended-text').textContent =
    status === 0 ? 'The game has ended.' : 'The game has ended because of an error.';
  document.getElementById('ended').hidden = false;
  document.getElementById('again').focus();
}

function showNotice(text) {
  const notice = document.getElementById('notice');
  notice.textContent = text;
  notice.hidden = false;
}

var Module = {
  gamePage,
  onExit: ended,
  onAbort: () => ended(70),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};

document.getElementById('again').addEventListener('click', () => location.reload());
document.getElementById('full-screen').addEventListener('click', toggleFullScreen);
document.addEventListener('fullscreenchange', () => {
  document.getElementById('full-screen').textContent =
    document.fullscreenElement ? 'Leave full screen' : 'Full screen';
});
// Left with the focus, the page's controls would take the game's Enter and
// Space.
for (const control of document.querySelectorAll('#notes button, #notes summary'))
  control.addEventListener('click', (event) => event.currentTarget.blur());
window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);
window.addEventListener('blur', () => {
  if (!gamePage.running) return;
  for (const [physical, code] of gamePage.held)
    if (Object.values(modifierKeys).includes(code)) gamePage.held.delete(physical);
  Module._web_release_modifiers();
});
// The room changes with the page's size, full screen and the notes (How to
// play opened or closed).
new ResizeObserver(placeCanvas).observe(document.getElementById('room'));
watchPixelRatio();
window.addEventListener('beforeunload', (event) => {
  if (!gamePage.running) return;
  event.preventDefault();
  event.returnValue = '';
});
dialog.addEventListener('cancel', (event) => event.preventDefault());
// A hidden page is told of no frame and draws none; shown again, it puts
// the newest frame at once.
document.addEventListener('visibilitychange', () => {
  if (!gamePage.running) return;
  Module._web_set_page_hidden(document.hidden);
  if (!document.hidden) gamePage.framePublished();
});

placeCanvas();
// The game's threads share memory, which a browser allows only on a page
// that is cross-origin isolated: its host must send two headers.
if (self.crossOriginIsolated) {
  const script = document.createElement('script');
  script.src = 'game.js';
  document.body.appendChild(script);
} else {
  root.dataset.game = 'unavailable';
  showNotice('The game cannot start: this page is not cross-origin isolated. Its host must send ' +
    '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp".');
}
