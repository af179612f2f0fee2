/*
 * Runs a program under a terminal that tests can type into and read back, by sending shell
 * commands to a tmux server. The constructor starts a wrapper shell in the pane, and that shell
 * leaves its results as files in one directory. Screen questions go through tmux() and come back
 * as text, while exit status, stty settings and stderr are read from those files. Process and
 * thread state comes from /proc, starting at the pane's shell. The pane and the files change on
 * their own schedule, so the waiting methods poll until a deadline, and the plain readers return
 * whatever is there now.
 */
#include "tests/terminal/tmux_session.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace terminal_testing {

namespace {

// Returns what the command wrote to its standard output. A failed popen gives an empty string and
// the exit status is dropped, so callers judge success by the text alone.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    // fread gives 0 at the end of the pipe, which ends the loop. The buffer has no terminator, so
    // the count decides how much is appended.
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    pclose(pipe);
    return output;
}

// Makes one shell word of the text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Blank rows stay as empty strings, so index row - 1 is still the right row. A newline at the very
// end adds no extra line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// nullopt means the file could not be opened; an empty file gives an empty string. wait_exit and
// game_pid treat both as not ready yet.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The thread sleeps in the console's wait without a deadline: a futex wait
// on a Wakeup's count (FUTEX_WAIT_BITSET_PRIVATE) with no timeout. A lock's
// futex wait, however long, is another operation.
bool asleep_without_deadline(int pid, int tid) {
    const auto call =
        read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall");
    if (!call) return false;
    std::istringstream fields(*call);
    std::string number, address, operation, value, timeout;
    // The file holds the call number and then its arguments in hexadecimal; the fourth futex
    // argument is the timeout. A thread that is running shows only a word here, so the other
    // fields stay empty and the comparison fails.
    fields >> number >> address >> operation >> value >> timeout;
    char wait_operation[8];
    // The kernel prints arguments as 0x and lower-case digits, so the operation is compared as
    // text: 9 | 128 gives "0x89".
    std::snprintf(wait_operation, sizeof wait_operation, "0x%x",
                  FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG);
    return number == std::to_string(SYS_futex) && operation == wait_operation && timeout == "0x0";
}

std::optional<int> program_thread(int pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // With the error code passed, a process that has already gone gives an empty loop and so
    // nullopt, not an exception. The name in comm ends with a newline, which the comparison
    // includes.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const auto name = read_file(task.path().string() + "/comm");
        if (name && *name == "program\n") return std::stoi(task.path().filename().string());
    }
    return std::nullopt;
}

// Each session has a server of its own: a server being ended still holds its socket.
int sessions_started = 0;

}  // namespace

TmuxSession::TmuxSession(int columns, int rows, const std::string& environment,
                         const std::string& command)
    : socket_("osbd-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_started)) {
    char pattern[] = "/tmp/osbd-terminal-XXXXXX";
    directory_ = mkdtemp(pattern) ? pattern : "/tmp";
    // The order matters: echo $? must come straight after the command or it would record another
    // one's status. The status goes to a .part file and is renamed last, so whoever sees "status"
    // finds it complete and "after" already written.
    const std::string shell = "stty -a > " + directory_ + "/before; " + environment + " " +
                              command + " 2> " + directory_ + "/stderr; echo $? > " + directory_ +
                              "/status.part; stty -a > " + directory_ + "/after; mv " + directory_ +
                              "/status.part " + directory_ + "/status; exec sleep 600";
    // The user's own tmux settings are kept out with /dev/null. The script is quoted because run()
    // passes the line through a shell first, which would otherwise act on its semicolons and
    // redirections.
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quoted(shell));
}

TmuxSession::~TmuxSession() {
    tmux("kill-server");
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
}

// Standard error is merged in, so a tmux complaint comes back as the result text and shows up in
// report().
std::string TmuxSession::tmux(const std::string& arguments) {
    return run("tmux -u -L " + socket_ + " " + arguments + " 2>&1");
}

std::vector<std::string> TmuxSession::lines() { return split_lines(tmux("capture-pane -p")); }

std::vector<std::string> TmuxSession::coloured_lines() {
    return split_lines(tmux("capture-pane -p -e"));
}

std::string TmuxSession::coloured_line(int row) {
    // tmux counts visible rows from 0, so row 1 is captured with -S 0 -E 0.
    const std::string line = std::to_string(row - 1);
    const std::vector<std::string> captured =
        split_lines(tmux("capture-pane -p -e -S " + line + " -E " + line));
    return captured.empty() ? std::string() : captured.front();
}

bool TmuxSession::wait_for_line(int row, const std::string& text,
                                std::chrono::milliseconds deadline) {
    return wait_until(
        [&] {
            const auto now = lines();
            // The size is checked first, so a short capture is not indexed past its end. The match
            // is exact against trimmed rows: a text ending in a space cannot match.
            return static_cast<int>(now.size()) >= row && now[row - 1] == text;
        },
        deadline);
}

void TmuxSession::send_keys(const std::string& keys, bool literal) {
    // Without -l, "Enter" presses the key; with it, the five letters are typed.
    tmux(std::string("send-keys ") + (literal ? "-l " : "") + quoted(keys));
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::close_pane() { tmux("kill-pane"); }

std::string TmuxSession::pane_format(const std::string& variable) {
    std::string value = tmux("display-message -p '#{" + variable + "}'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// The text is put between #{ and }, so this expands to #{cursor_x},#{cursor_y}: both values come
// from one tmux call and belong to the same moment.
std::string TmuxSession::cursor() { return pane_format("cursor_x},#{cursor_y"); }

std::optional<int> TmuxSession::game_pid(std::chrono::milliseconds deadline) {
    std::optional<int> pid;
    wait_until(
        [&] {
            const std::string shell = pane_format("pane_pid");
            const auto children = read_file("/proc/" + shell + "/task/" + shell + "/children");
            if (!children || children->empty()) return false;
            // The children file lists process ids separated by spaces, and atoi stops after the
            // first.
            const int child = std::atoi(children->c_str());
            const auto name = read_file("/proc/" + std::to_string(child) + "/comm");
            // The shell runs stty just before the game.
            if (!name || *name == "stty\n") return false;
            pid = child;
            return true;
        },
        deadline);
    return pid;
}

// Three waits run one after another, for the process, its thread and the sleep. Each gets the
// whole deadline, so the call can take up to three times as long.
bool TmuxSession::wait_for_key_wait(std::chrono::milliseconds deadline) {
    const std::optional<int> pid = game_pid(deadline);
    if (!pid) return false;
    std::optional<int> thread;
    if (!wait_until([&] { return (thread = program_thread(*pid)).has_value(); }, deadline))
        return false;
    return wait_until([&] { return asleep_without_deadline(*pid, *thread); }, deadline);
}

std::optional<int> TmuxSession::wait_exit(std::chrono::milliseconds deadline) {
    std::optional<int> status;
    wait_until(
        [&] {
            const auto text = read_file(directory_ + "/status");
            if (text && !text->empty()) status = std::atoi(text->c_str());
            return status.has_value();
        },
        deadline);
    return status;
}

std::string TmuxSession::stty_before() { return read_file(directory_ + "/before").value_or(""); }
std::string TmuxSession::stty_after() { return read_file(directory_ + "/after").value_or(""); }

std::string TmuxSession::error_output() { return read_file(directory_ + "/stderr").value_or(""); }

std::string TmuxSession::report() {
    std::string text = "--- pane ---\n" + tmux("capture-pane -p -e");
    text += "--- stderr ---\n" + read_file(directory_ + "/stderr").value_or("(none)");
    return text;
}

}  // namespace terminal_testing
