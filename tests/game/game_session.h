#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "tests/support/fake_system.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"

namespace game_testing {

using namespace std::chrono_literals;
using testing_support::ScreenText;

inline constexpr std::int32_t noon_s = 12 * 3600;
using testing_support::wait_until;

// The game on its own program thread against the real console and a fake
// system, with no window. A small builder thread stands in for both the
// frame thread and the window: it builds the frame with which the game takes
// over presentation and consumes frames as the window would. The fake clock
// moves only through the game's own sleeps and advance_ms.
class GameSession {
public:
    // The console starts at this local time of day; no thread runs yet, so
    // keys typed now are queued before the game begins.
    explicit GameSession(std::int32_t time_of_day_s = noon_s);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Starts the game and the frame builder.
    void start();
    // Starts the game, leaves the introduction and waits for the first prompt.
    ScreenText start_playing();

    // Keys, as the window reports them.
    void press(std::int32_t code) { console_.keys.key_pressed(code); }
    void release(std::int32_t code) { console_.keys.key_released(code); }
    void tap(std::int32_t code);
    // Taps each character of the text in turn.
    void type(std::string_view text);

    // Types the line and Enter at the current prompt and returns the first
    // frame of the next prompt. A prompt must be waiting.
    ScreenText command(std::string_view line);
    // Types the line and Enter without waiting for anything.
    void enter_line(std::string_view line);

    // The visible page as it stands, read cell by cell.
    ScreenText screen();
    // Waits until `expected` stands on the screen from `first_row` on (rows
    // past the end of `expected` must be empty); false, with the difference
    // reported as a test failure, when it never does.
    bool expect_screen(const std::vector<std::string>& expected, int first_row = 1);
    bool expect_row(int row, std::string_view text);

    // Command entries begun so far, and the first frame each one presented.
    int prompts_started();
    ScreenText prompt_frame(int index);
    bool wait_for_prompts(int count);

    // Waits until a page's key wait is running: the keys typed so far are
    // drained and the program thread sleeps until the next key.
    bool settle_on_page();
    // Waits until wait_for_key has begun (it clears the wake flag).
    bool settle_on_key_wait();

    // Stops the game as the stop sequence does (exiting, then attention) and
    // waits until it has parked.
    bool stop();

    // Waits for the end prompt, presses one key and waits until the program
    // has ended.
    bool finish();
    bool ended();
    bool wait_until_ended();

    testing_support::FakeSystem& system() { return system_; }
    console::Console& console() { return console_; }
    void advance_ms(std::int64_t ms) { system_.advance_ms(ms); }

private:
    void run_program();
    void run_builder();
    void record_prompt_frame();
    bool character_ring_empty();

    testing_support::FakeSystem system_;
    console::Console console_{system_};
    std::thread program_;
    std::thread builder_;
    std::atomic<bool> program_finished_{false};
    std::atomic<bool> builder_done_{false};
    std::mutex frames_lock_;
    std::vector<ScreenText> prompt_frames_;
};

// The clock's text in row 2, columns 32 to 42, as milliseconds; nothing when
// it is not a clock.
std::optional<std::int64_t> clock_ms(const ScreenText& screen);

}  // namespace game_testing
