// The page on a touch screen: a tap brings up the on-screen keyboard, whose
// typing reaches the game as the key presses a physical keyboard gives, and
// buttons under the canvas give the keys such a keyboard lacks (Pause, and
// Space to go on from a page). Runs after page.js, on the browser's thread.
'use strict';

const touchInput = document.getElementById('touch-input');

// A press and its release, as a physical key gives them; a capital comes
// with Shift held around it.
function tapKey(code, shifted = false) {
  if (shifted) Module._web_key_pressed(keyCode.shiftLeft);
  Module._web_key_pressed(code);
  Module._web_key_released(code);
  if (shifted) Module._web_release_held_key(keyCode.shiftLeft);
}

function typeCharacter(character) {
  const c = character.codePointAt(0);
  if (character === '\n' || character === '\r') return tapKey(keyCode.enter);
  if (c > 255) return;
  const shifted = character !== character.toLowerCase();
  const code = Module._web_key_code_for_character(c, false, shifted);
  if (code !== 0) tapKey(code, shifted);
}

// On-screen keyboards announce their keys as "Unidentified" key presses
// (keyCode 229) and put the text in the focused field, sometimes rewriting a
// word they are composing: the field's text is compared with what was sent,
// and the difference goes to the game as Backspaces and characters. A
// physical key pressed in the field never changes it: page.js takes its
// press and prevents what it would type.
const onScreenKeyboard = {
  sent: '',

  changed() {
    const now = [...touchInput.value], before = [...this.sent];
    let same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) same++;
    if (gamePage.running) {
      for (let i = same; i < before.length; i++) tapKey(keyCode.backspace);
      for (const character of now.slice(same)) typeCharacter(character);
    }
    this.sent = touchInput.value;
  },

  // A line entered starts the field afresh, so that it never grows long.
  clear() {
    touchInput.value = '';
    this.sent = '';
  },
};

function touchScreenFound() {
  root.classList.add('touch');
}

// A tap anywhere but on the page's controls brings up the on-screen
// keyboard: focus given in the tap's click, after the browser has moved the
// focus where the tap landed. The buttons leave the focus where it is.
let lastPointer = 'mouse';
document.addEventListener('pointerdown', (event) => {
  lastPointer = event.pointerType;
  if (lastPointer !== 'mouse') touchScreenFound();
}, true);
document.addEventListener('click', (event) => {
  if (!gamePage.running || lastPointer === 'mouse' || dialog.open) return;
  if (event.target.closest('#notes button, #notes summary')) return;
  touchInput.focus({ preventScroll: true });
});

touchInput.addEventListener('input', () => onScreenKeyboard.changed());
touchInput.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') onScreenKeyboard.clear();
});

// The buttons keep the focus in the field, so that the on-screen keyboard
// stays up while they are tapped.
for (const button of document.querySelectorAll('.touch-key')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    if (!gamePage.running || dialog.open) return;
    if (button.dataset.key === 'pause') tapKey(keyCode.pause);
    else typeCharacter(' ');
  });
}
