#include "console/key_queue.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "console/error_report.h"
#include "console/key_table.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {

constexpr int character_line_feed = 10;  // Ctrl+Enter
constexpr int character_delete = 127;    // the Delete key's character

bool any_held(const KeyQueue& queue, std::int32_t left, std::int32_t right) REQUIRES(queue.lock) {
    return queue.held_keys.contains(left) || queue.held_keys.contains(right);
}

ModifierColumn modifier_column(const KeyQueue& queue) REQUIRES(queue.lock) {
    if (any_held(queue, key::alt_left, key::alt_right)) return ModifierColumn::alt;
    if (any_held(queue, key::ctrl_left, key::ctrl_right)) return ModifierColumn::ctrl;
    if (any_held(queue, key::shift_left, key::shift_right)) return ModifierColumn::shift;
    return ModifierColumn::none;
}

// Both rings below are used with queue.lock held.

void add_event(KeyQueue& queue, std::int32_t code) REQUIRES(queue.lock) {
    queue.events[static_cast<std::size_t>(queue.event_write)] = code;
    queue.event_write = (queue.event_write + 1) % KeyQueue::event_slots;
    // A full ring makes room by dropping its oldest code, so that the newest
    // keys are the ones kept.
    if (queue.event_write == queue.event_read)
        queue.event_read = (queue.event_read + 1) % KeyQueue::event_slots;
}

bool characters_waiting(const KeyQueue& queue) REQUIRES(queue.lock) {
    return queue.character_head != queue.character_tail;
}

void add_character(KeyQueue& queue, CharacterEntry entry) REQUIRES(queue.lock) {
    const int next_tail = (queue.character_tail + 1) % KeyQueue::character_slots;
    if (next_tail == queue.character_head) return;  // full: the keyboard buffer refuses the key
    queue.characters[static_cast<std::size_t>(queue.character_tail)] = entry;
    queue.character_tail = next_tail;
}

CharacterEntry take_character(KeyQueue& queue) REQUIRES(queue.lock) {
    const CharacterEntry entry = queue.characters[static_cast<std::size_t>(queue.character_head)];
    queue.character_head = (queue.character_head + 1) % KeyQueue::character_slots;
    return entry;
}

// The text of the oldest character entry, or nothing. The poll after a key
// is a drain's, so it skips the wait.
std::string take_key_text(KeyQueue& queue) REQUIRES(queue.lock) {
    if (!characters_waiting(queue)) return {};
    const CharacterEntry entry = take_character(queue);
    queue.polls_without_wait = std::max(queue.polls_without_wait, 1);
    if (entry.character != 0 || entry.scan_code == 0)
        return std::string(1, static_cast<char>(entry.character));
    return std::string{'\0', static_cast<char>(entry.scan_code)};
}

// A key-up can carry another character than its key-down (Shift let go
// first: 'A' down, 'a' up), so a release lets go of every character of its key.
void release_held(KeyQueue& queue, std::int32_t code) REQUIRES(queue.lock) {
    queue.held_keys.erase(code);
    const std::uint8_t scan_code = key_scan_code(code);
    if (scan_code == 0) return;
    std::erase_if(queue.held_keys,
                  [scan_code](std::int32_t held) { return key_scan_code(held) == scan_code; });
}

// Each modifier key's code and whether the keyboard holds it.
std::array<std::pair<std::int32_t, bool>, 6> modifier_keys(const KeyboardState& state) {
    return {{
        {key::shift_left, state.shift_left},
        {key::shift_right, state.shift_right},
        {key::ctrl_left, state.ctrl_left},
        {key::ctrl_right, state.ctrl_right},
        {key::alt_left, state.alt_left},
        {key::alt_right, state.alt_right},
    }};
}

}  // namespace

bool KeyQueue::press(std::int32_t code, bool pauses) {
    bool resumed = false;
    held_keys.insert(code);
    if (code == key::ctrl_break) {
        request_stop(life_);
    } else if (pauses) {
        life_.paused = true;
        life_.attention = true;
    } else if (life_.paused.exchange(false)) {
        // The key that ends a pause is used up by it.
        resumed = true;
    } else if (code == key::enter && any_held(*this, key::alt_left, key::alt_right)) {
        // Alt+Enter belongs to the window, not to the game.
    } else {
        add_event(*this, code);
        if (const std::optional<CharacterEntry> entry =
                character_entry(code, modifier_column(*this)))
            add_character(*this, *entry);
    }
    wake = true;
    return resumed;
}

void KeyQueue::release(std::int32_t code) {
    release_held(*this, code);
    add_event(*this, -code);
}

void KeyQueue::key_pressed(std::int32_t code) {
    bool resumed = false;
    {
        MutexLock guard(lock);
        const bool pauses =
            code == key::pause ||
            (code == key::num_lock && any_held(*this, key::ctrl_left, key::ctrl_right));
        resumed = press(code, pauses);
    }
    // The program thread's waits: a key, a pause to hold in, or its end.
    life_.program_wakeup.notify();
    // The window kept its picture through the pause; now it shows the newest
    // frame, even if no new one comes.
    if (resumed) system_.frame_published();
}

void KeyQueue::key_released(std::int32_t code) {
    MutexLock guard(lock);
    release(code);
}

bool KeyQueue::release_held_key(std::int32_t code) {
    MutexLock guard(lock);
    if (!held_keys.contains(code)) return false;
    release(code);
    return true;
}

bool KeyQueue::key_held(std::int32_t code) {
    MutexLock guard(lock);
    return held_keys.contains(code);
}

std::int32_t key_code_for_character(int c, bool ctrl, bool shift) {
    if (ctrl) {
        if (c == character_line_feed)
            c = key::enter;
        else if (c >= first_control_letter && c <= last_control_letter)
            c += shift ? capital_letter_offset : small_letter_offset;
    }
    if (c == character_delete) return key::del;
    if (c == 0) return key::character_zero;
    return c;
}

// On is a press, off a release. True when it pressed.
bool KeyQueue::sync_toggle(std::int32_t code, bool on) {
    if (on == held_keys.contains(code)) return false;
    if (!on) {
        release(code);
        return false;
    }
    press(code, false);
    return true;
}

void KeyQueue::sync_lock_keys(const LockToggles& toggles, bool num_lock_with_ctrl) {
    const bool was_paused = life_.paused;
    bool pressed = false;
    {
        MutexLock guard(lock);
        if (num_lock_with_ctrl) {
            press(key::num_lock, true);
            pressed = true;
        }
        pressed = sync_toggle(key::caps_lock, toggles.caps_lock) || pressed;
        pressed = sync_toggle(key::num_lock, toggles.num_lock) || pressed;
        if (toggles.scroll_lock)
            held_keys.insert(key::scroll_lock);
        else
            held_keys.erase(key::scroll_lock);
    }
    if (pressed) life_.program_wakeup.notify();
    // A lock key that ends a pause shows the newest frame, as any key does.
    if (was_paused && !life_.paused) system_.frame_published();
}

void KeyQueue::record_held_modifiers() {
    // Read under the lock: a release that the window takes in between would
    // otherwise be undone by this reading from before it, and the modifier
    // would stay held.
    MutexLock guard(lock);
    const KeyboardState state = system_.keyboard_state();
    for (const auto& [code, down] : modifier_keys(state))
        if (down) held_keys.insert(code);
}

std::string KeyQueue::poll_key() {
    if (error_.pending()) return {};
    // The game's key waits poll in a loop, so this sleeps until something
    // wakes the program thread: a press (the pause key among them, whose
    // hold the caller's next statement check keeps) or the stop. There is no
    // deadline: nothing else ends a wait for a key, and a page costs nothing
    // while nobody types. Through a pause the end prompt's loop, which has
    // no statement boundary, sleeps here again after each wake-up.
    // A caller that is draining keys is not waiting for anything and must
    // not pay it, least of all at the end, when a key pressed during the wait
    // would be thrown away with the old ones.
    const std::uint64_t seen = life_.program_wakeup.count();
    bool wait = false;
    {
        MutexLock guard(lock);
        if (polls_without_wait > 0)
            --polls_without_wait;
        else
            wait = !characters_waiting(*this) && !life_.stop_requested && !life_.exiting;
    }
    if (wait) {
        note_page_settled(life_);
        system_.wait(life_.program_wakeup, seen, no_deadline);
    }
    MutexLock guard(lock);
    return take_key_text(*this);
}

std::string KeyQueue::take_queued_key() {
    if (error_.pending()) return {};
    MutexLock guard(lock);
    return take_key_text(*this);
}

std::int32_t KeyQueue::next_key_event() {
    MutexLock guard(lock);
    // Also when the ring is empty: the drain's last pass finds no event and
    // must not wait twice before the entry's first frame.
    polls_without_wait = 2;
    if (event_read == event_write) return 0;
    const std::int32_t code = events[static_cast<std::size_t>(event_read)];
    event_read = (event_read + 1) % event_slots;
    return code;
}

void KeyQueue::wait_for_key() {
    if (error_.pending()) return;
    wake = false;
    // Every press and the stop wake the program thread; nothing else can end
    // this wait, so it sleeps without a deadline.
    for (;;) {
        const std::uint64_t seen = life_.program_wakeup.count();
        error_.statement_check(0);
        if (wake) return;
        if (life_.exiting) return;
        note_page_settled(life_);
        system_.wait(life_.program_wakeup, seen, no_deadline);
    }
}

void KeyQueue::record_held_keys() {
    const KeyboardState state = system_.keyboard_state();
    // The locks go first: Num Lock pressed while Ctrl is held would be Pause,
    // and the game would start paused.
    if (state.caps_lock) key_pressed(key::caps_lock);
    if (state.num_lock) key_pressed(key::num_lock);
    for (const auto& [code, down] : modifier_keys(state)) {
        if (down) key_pressed(code);
    }
    MutexLock guard(lock);
    event_read = event_write;
    character_head = character_tail;
}

}  // namespace console
