#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scaled_frame.h"
#include "tests/support/screen_reader.h"

namespace web_testing {

using namespace std::chrono_literals;

// The night clock's row as the prompt draws it.
bool shows_clock(const std::string& row);

// One page of a test's own: the project's server serving `directory` on a
// free port of 127.0.0.1, and a headless Chromium of its own (driven by
// browser_driver.js) that has opened it. Both are stopped by their process
// ids when it goes.
class BrowserPage {
public:
    explicit BrowserPage(const std::string& directory, bool isolated = true);
    ~BrowserPage();
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    // One driver command and its reply ("error: ..." when it failed).
    std::string command(const std::string& line);
    // Real key events, keys named as KeyboardEvent.code names them.
    void press(const std::string& key);
    void down(const std::string& key);
    void up(const std::string& key);
    void type(const std::string& text);
    // Types the line and Enter.
    void enter_command(const std::string& line);

    // The canvas read back as text; nothing before it holds a frame.
    std::optional<testing_support::ScreenText> screen();
    // A screenshot of the room above the notes in device pixels, as BGRA
    // words; empty when there is none.
    std::vector<std::uint32_t> shown_pixels(int& width, int& height);
    // The frame as the page shows it there, read as exact blocks.
    testing_support::ShownFrame shown();
    // The page's size in CSS pixels and its devicePixelRatio, as Chromium
    // emulates a screen (a phone's touch screen when `touch`); then the
    // browser window's own again.
    void set_viewport(int width, int height, double ratio, bool touch = false);
    void use_window_viewport();
    bool wait_for_line(int row, const std::string& text, std::chrono::milliseconds deadline = 10s);
    // A turn is ready for typing once its clock runs: the clock is drawn
    // only after the prompt has thrown away the keys typed before it.
    bool wait_for_turn(int location);
    // The root element's data-NAME.
    std::string attribute(const std::string& name);
    bool wait_for_attribute(const std::string& name, const std::string& value,
                            std::chrono::milliseconds deadline = 10s);
    // Once the game runs, with the introduction's or the probe's first screen.
    bool wait_until_running(std::chrono::milliseconds deadline = 20s);
    pid_t browser_pid();

    // What the page showed last and what the browser said, for a failure.
    std::string report();

private:
    void stop_all();
    // The driver's image ("pixels" or "shown") as BGRA words; empty when
    // there is none.
    std::vector<std::uint32_t> image(const std::string& which, int& width, int& height);

    pid_t server_pid_ = -1;
    pid_t driver_pid_ = -1;
    pid_t browser_pid_ = -1;
    std::FILE* to_driver_ = nullptr;
    std::FILE* from_driver_ = nullptr;
    std::string driver_log_;
    std::optional<testing_support::ScreenText> last_screen_;
};

}  // namespace web_testing
