#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "console/thread_annotations.h"

namespace console {

// Key codes as they stand in the event ring: a key's character (1 to 255),
// 256 times its PC extended code, or one of these; a release is the negative.
namespace key {
inline constexpr std::int32_t backspace = 8, tab = 9, enter = 13, escape = 27;
inline constexpr std::int32_t f1 = 15104, f10 = 17408, f11 = 34048, f12 = 34304;
inline constexpr std::int32_t up = 18432, left = 19200, right = 19712, down = 20480;
inline constexpr std::int32_t home = 18176, page_up = 18688, end = 20224, page_down = 20736;
inline constexpr std::int32_t insert = 20992, del = 21248;
inline constexpr std::int32_t shift_left = 100304, shift_right = 100303;
inline constexpr std::int32_t ctrl_left = 100306, ctrl_right = 100305;
inline constexpr std::int32_t alt_left = 100308, alt_right = 100307;
inline constexpr std::int32_t num_lock = 100300, caps_lock = 100301;
inline constexpr std::int32_t pause = 100019, ctrl_break = 100318;
inline constexpr std::int32_t scroll_lock = 200011;  // only ever recorded in HeldKeys
inline constexpr std::int32_t character_zero = 200013;
}  // namespace key

struct CharacterEntry {
    std::uint8_t character = 0;
    std::uint8_t scan_code = 0;
};

struct Lifecycle;
class PendingError;
class System;

// The lock keys' toggles as the keyboard reports them.
struct LockToggles {
    bool caps_lock = false, num_lock = false, scroll_lock = false;
};

// Written by the main thread (key callbacks) and the key watcher (Pause,
// Ctrl+Break, the lock keys, focus loss); read by the program thread. Every field is guarded by
// `lock`, except the wake flag, which is atomic. A press may pause or stop the program through the
// lifecycle's flags, and wakes the program thread's waits; the keyboard's own state comes from the
// system.
class KeyQueue {
public:
    KeyQueue(Lifecycle& life, PendingError& error, System& system)
        : life_(life), error_(error), system_(system) {}

    // Fed by the window (main thread) and by the key watcher.
    void key_pressed(std::int32_t code);
    void key_released(std::int32_t code);
    bool key_held(std::int32_t code);
    // Releases the key only if HeldKeys holds it, in one step: a modifier
    // that the console has already let go (the focus left, or a key event
    // said it was up) must not be released twice when two threads see it go.
    // True when it did.
    bool release_held_key(std::int32_t code);
    // The lock keys' toggles, as the keyboard reports each change in order
    // with the key events around it. A toggle that differs from HeldKeys is a
    // press (on) or a release (off) of its code; Scroll Lock is only
    // recorded. `num_lock_with_ctrl`: the change is Num Lock pressed while
    // Ctrl was held, the PC keyboard's other Pause key. The keyboard itself
    // says so: HeldKeys may not yet know of that Ctrl, or still hold one
    // already let go.
    void sync_lock_keys(const LockToggles& toggles, bool num_lock_with_ctrl);
    // The window has the focus again: modifiers the keyboard holds were
    // pressed while another window had it, so HeldKeys learns of them here
    // (Ctrl already down makes the next H a Ctrl+H). No event is queued.
    void record_held_modifiers();
    // Read by the program thread.
    std::string poll_key();
    // poll_key without its wait: a key already queued, or nothing at once.
    std::string take_queued_key();
    std::int32_t next_key_event();
    void wait_for_key();

    // Start-up, before the window and the program thread exist: records the
    // keys already held, and forgets their presses.
    void record_held_keys();

    static constexpr int event_slots = 8192;    // holds at most 8191 codes
    static constexpr int character_slots = 16;  // holds at most 15 entries

    Mutex lock;
    std::array<std::int32_t, event_slots> events GUARDED_BY(lock){};
    int event_read GUARDED_BY(lock) = 0;
    int event_write GUARDED_BY(lock) = 0;
    std::array<CharacterEntry, character_slots> characters GUARDED_BY(lock){};
    int character_head GUARDED_BY(lock) = 0;
    int character_tail GUARDED_BY(lock) = 0;
    std::set<std::int32_t> held_keys GUARDED_BY(lock);  // HeldKeys
    std::atomic<bool> wake{false};
    // Polls that skip poll_key's wait, counted down by poll_key. A caller
    // that has just been given a key, or has asked for a key event, is
    // draining: the poll after a key skips it, and so do the two after
    // next_key_event (the command entry's drain polls twice per event), down
    // to the last pass.
    int polls_without_wait GUARDED_BY(lock) = 0;

private:
    // With `lock` held.
    bool press(std::int32_t code, bool pauses) REQUIRES(lock);
    void release(std::int32_t code) REQUIRES(lock);
    bool sync_toggle(std::int32_t code, bool on) REQUIRES(lock);

    Lifecycle& life_;
    PendingError& error_;
    System& system_;
};

// Ctrl+A to Ctrl+Z arrive as the control characters 1 to 26: the letter is
// the character plus the offset of the code before 'A' (64) or 'a' (96).
inline constexpr int first_control_letter = 1, last_control_letter = 26;
inline constexpr int capital_letter_offset = 'A' - 1;
inline constexpr int small_letter_offset = 'a' - 1;

// The key code of a character that the window reports, with Ctrl and Shift as
// the keyboard holds them: Ctrl turns the control codes back into letters.
std::int32_t key_code_for_character(int c, bool ctrl, bool shift);

}  // namespace console
