#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "console/wakeup.h"

namespace console {

struct Console;

enum class DialogButtons { ok, yes_no };
// ctrl_break: the player pressed Ctrl+Break while the box had the keyboard.
enum class DialogAnswer { ok, yes, no, abandoned, ctrl_break };

// The threads start_console starts.
enum class ConsoleThread { program, frames };

struct DialogRequest {
    std::string caption;
    std::string text;  // lines separated by '\n'
    DialogButtons buttons = DialogButtons::ok;
};

// What ends an open box that nobody answered: the program stopping.
// Whoever sets `stopping` notifies `wakeup` afterwards, which the box
// sleeps on (the error report's: the lifecycle's exiting and the program
// thread's wake-up, which the stop sequence sets and notifies).
struct DialogStop {
    const std::atomic<bool>& stopping;
    Wakeup& wakeup;
};

// Which modifier keys the keyboard holds and which lock keys are on, as the
// operating system sees them right now.
struct KeyboardState {
    bool shift_left = false, shift_right = false;
    bool ctrl_left = false, ctrl_right = false;
    bool alt_left = false, alt_right = false;
    bool caps_lock = false, num_lock = false, scroll_lock = false;
};

// Everything the console needs from the operating system, and nothing more.
// The game plugs in the Linux implementation; tests plug in a fake they drive.
class System {
public:
    virtual ~System() = default;

    // Milliseconds on a monotonic clock; only differences are meaningful.
    virtual std::int64_t monotonic_ms() = 0;
    // Calendar time in milliseconds since the epoch, -1 when unavailable.
    virtual std::int64_t calendar_ms() = 0;
    // Local time of day of a calendar second, in seconds since midnight.
    virtual std::optional<std::int32_t> local_seconds_of_day(std::time_t when) = 0;

    // A fixed pause that nothing ends early (the bell). Everything that
    // waits for an event uses wait().
    virtual void sleep_ms(std::int64_t ms) = 0;
    virtual void yield() = 0;
    // The one way the console waits for something: sleeps until the
    // wake-up's count differs from `seen` (read before the caller looked at
    // what it waits for) or the monotonic clock reaches `deadline_ms`
    // (no_deadline: only a notify ends it). True when the count moved.
    virtual bool wait(Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) = 0;

    // Shows a modal box and blocks the calling thread until it is answered,
    // or until `stop` says the program is stopping: then `abandoned`.
    virtual DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) = 0;

    virtual KeyboardState keyboard_state() = 0;

    // Start-up, before any thread of the console runs: the console whose
    // frames this system's front end shows and whose keys it feeds.
    virtual void attach(Console& console) = 0;
    // The first thing each of the console's threads does.
    virtual void thread_started(ConsoleThread thread) = 0;

    // A new frame is in the frame ring, or a pause ended. The window sleeps
    // until something happens to it; this is what tells it to show the
    // newest frame.
    virtual void frame_published() = 0;

    // Ends the thread that runs the game for good. The game's process exit
    // ends the thread; a test harness unwinds it instead.
    [[noreturn]] virtual void park_thread() = 0;
    [[noreturn]] virtual void exit_process(int status) = 0;
};

inline constexpr std::int64_t no_deadline = std::numeric_limits<std::int64_t>::max();

// Exit statuses, the same in every front end. Linux keeps only 8 bits of a
// status, and a run that failed must never look like success.
inline constexpr int exit_orderly = 0;
// No window can be opened, or --terminal finds no terminal to play in.
inline constexpr int exit_no_display = 1;
// An unknown option or a bad value, as the shells' own builtins answer.
inline constexpr int exit_usage = 2;
inline constexpr int exit_failed = 70;  // EX_SOFTWARE: an end caused by an error

}  // namespace console
