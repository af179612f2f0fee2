// Key presses and releases interleaved with poll_key and next_key_event.
// Each input on a fresh console. The event ring is checked against a plain
// model (a bounded queue that drops its oldest code), the pause state against
// the model's, and poll_key gives at most two characters.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <set>

#include "console/console.h"
#include "console/key_queue.h"
#include "console/operations.h"
#include "tests/support/fake_system.h"

namespace {

// Codes worth pressing: characters, extended keys, modifiers, locks, Pause, Break.
std::int32_t code_from(std::uint8_t a, std::uint8_t b) {
    namespace key = console::key;
    static constexpr std::int32_t specials[] = {
        key::f1,          key::f10,       key::f11,        key::f12,        key::up,
        key::left,        key::right,     key::down,       key::home,       key::page_up,
        key::end,         key::page_down, key::insert,     key::del,        key::shift_left,
        key::shift_right, key::ctrl_left, key::ctrl_right, key::alt_left,   key::alt_right,
        key::num_lock,    key::caps_lock, key::pause,      key::ctrl_break, key::character_zero,
        0x3C00,           0x7F00};
    if (a < 200) return b;
    return specials[b % std::size(specials)];
}

struct Model {
    std::deque<std::int32_t> events;
    std::set<std::int32_t> held;
    bool paused = false;

    bool any(std::int32_t x, std::int32_t y) const { return held.count(x) || held.count(y); }
    void queue(std::int32_t code) {
        if (events.size() == console::KeyQueue::event_slots - 1) events.pop_front();
        events.push_back(code);
    }
    void press(std::int32_t code) {
        namespace key = console::key;
        held.insert(code);
        if (code == key::ctrl_break) return;
        if (code == key::pause || (code == key::num_lock && any(key::ctrl_left, key::ctrl_right))) {
            paused = true;
            return;
        }
        if (paused) {
            paused = false;
            return;
        }
        if (any(key::alt_left, key::alt_right) && code == key::enter) return;
        queue(code);
    }
    void release(std::int32_t code) {
        held.erase(code);
        queue(-code);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FakeSystem system;
    console::Console console(system);
    // A stop request ends poll_key's short wait at once, which keeps runs fast.
    console.life.stop_requested = true;
    Model model;
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        const std::int32_t code = code_from(data[i + 1], data[i + 2]);
        switch (data[i] % 4) {
            case 0:
                if (code == 0) break;
                console.keys.key_pressed(code);
                model.press(code);
                break;
            case 1:
                if (code == 0) break;
                console.keys.key_released(code);
                model.release(code);
                break;
            case 2: {
                const std::int32_t got = console::next_key_event();
                const std::int32_t want = model.events.empty() ? 0 : model.events.front();
                if (!model.events.empty()) model.events.pop_front();
                if (got != want) std::abort();
                break;
            }
            case 3:
                if (console::poll_key().size() > 2) std::abort();
                break;
        }
        if (console.life.paused != model.paused) std::abort();
    }
    return 0;
}
