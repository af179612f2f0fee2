#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

namespace terminal_testing {

using namespace std::chrono_literals;

// Each look at a pane runs a tmux client, so the waits look every 20 ms.
inline bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
    return testing_support::wait_until(ready, deadline, 20ms);
}

// The game in a pane of a tmux server of the test's own (its own socket),
// started from a small shell that records `stty -a` before and after the
// game and the game's exit status, then stays so the pane can be read.
class TmuxSession {
public:
    // `environment`: words put before the command (env and its settings);
    // `command`: the program and its arguments, by default the game's.
    TmuxSession(int columns, int rows, const std::string& environment,
                const std::string& command = std::string(GAME_BINARY) + " --terminal");
    ~TmuxSession();  // ends the server and everything in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The pane's rows as text (trailing spaces removed), or with colour escapes.
    std::vector<std::string> lines();
    std::vector<std::string> coloured_lines();
    // One row (1 is the top) with the escapes of its colours as such: each
    // line above gives only the changes from the cell before it.
    std::string coloured_line(int row);
    bool wait_for_line(int row, const std::string& text, std::chrono::milliseconds deadline);

    // tmux key names ("Enter", "C-c", "Space") or, with `literal`, text.
    void send_keys(const std::string& keys, bool literal = false);
    void resize(int columns, int rows);
    // Closes the pane: its terminal hangs up on the shell and the game.
    void close_pane();
    // A pane variable, e.g. "alternate_on", "cursor_flag".
    std::string pane_format(const std::string& variable);
    // Where the pane's cursor stands, as "column,row" counted from 0, read at once.
    std::string cursor();

    // The game's process id, once it runs.
    std::optional<int> game_pid(std::chrono::milliseconds deadline);
    // Waits until the game's program thread sleeps with no deadline, as it
    // does only while it waits for a key (or through a pause): called once a
    // page shows, it is past the page's throwing away of keys, and a key
    // pressed now is taken.
    bool wait_for_key_wait(std::chrono::milliseconds deadline);
    // The game's exit status once the shell has recorded it.
    std::optional<int> wait_exit(std::chrono::milliseconds deadline);
    std::string stty_before();
    std::string stty_after();
    // What the game wrote to its standard error stream.
    std::string error_output();
    // Everything a failure report needs: the pane and the game's stderr.
    std::string report();

private:
    std::string tmux(const std::string& arguments);

    std::string socket_;
    std::string directory_;
};

}  // namespace terminal_testing
