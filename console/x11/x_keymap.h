#pragma once

#include <X11/Xlib.h>

namespace console {

// XQueryKeymap's answer: one bit a key code, set while the key is down.
using KeyBitmap = char[32];

// Whether the key that types `keysym` is down in the bitmap.
inline bool physical_key_down(Display* display, const KeyBitmap& keys, KeySym keysym) {
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    return keycode != 0 && (keys[keycode / 8] >> (keycode % 8) & 1) != 0;
}

}  // namespace console
