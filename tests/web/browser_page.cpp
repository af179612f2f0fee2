/*
 * Runs a web server and a Node browser driver as child processes, and turns calls on a page into a
 * line protocol with the driver. The server must start first, because the address it prints is an
 * argument of the driver. After that each page operation is one line written to the driver's stdin
 * and one line read back from its stdout, through command(). Images come back in base64 and are
 * decoded into words for the screen reader, and the waiting methods poll these reads until a
 * deadline. The last screen that could be read is kept for the failure report.
 */
#include "tests/web/browser_page.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/game_texts.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace web_testing {

namespace {

using testing_support::wait_until;

// Starts argv in a process group of its own, with its stdin and stdout on
// pipes of ours (null: not wanted), its stderr into `log`. Nothing of it
// holds the test's own streams: a child left behind by a test that died
// would keep ctest waiting for their end. A launcher (such as a python3
// that is a version manager's script) may run the program as a child: the
// group holds both.
pid_t spawn(const std::vector<std::string>& argv, int* to_child, int* from_child,
            const std::string& log) {
    // Close-on-exec keeps our pipe ends out of every child; dup2 clears the flag on the child's
    // stdin and stdout copies. Were a later child to inherit the write end of the driver's stdin,
    // closing ours would no longer give the driver an end of input.
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if ((to_child && pipe2(in, O_CLOEXEC) != 0) || (from_child && pipe2(out, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (to_child)
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (from_child)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own pid, which is why stop() and
    // stop_all() can signal the group as -pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while we held out[1], reading from a child that has
    // ended would block instead of reaching the end of the stream.
    if (to_child) {
        close(in[0]);
        *to_child = in[1];
    }
    if (from_child) {
        close(out[1]);
        *from_child = out[0];
    }
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// Waits for a process of ours to end, then ends what is left of its group;
// one that does not end in time is killed with its group.
void stop(pid_t pid, std::chrono::milliseconds grace) {
    // Covers a process that was never started, whose pid is still -1.
    if (pid <= 0) return;
    int status = 0;
    const bool ended =
        wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, grace, 10ms);
    // Sent even after an orderly end, since a launcher may be gone while the program it started
    // still runs in the group.
    kill(-pid, SIGKILL);
    // Reaps the process just killed; one that ended in time was already reaped by the polling
    // waitpid.
    if (!ended) waitpid(pid, &status, 0);
}

// Nothing once the writer has gone.
std::optional<std::string> read_line(std::FILE* from) {
    std::string line;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(from)) != EOF && c != '\n') line += static_cast<char>(c);
    // An empty line is a valid reply and differs from the end. If the stream ends after "ab"
    // without a newline, this call gives "ab" and the next one nothing.
    if (c == EOF && line.empty()) return std::nullopt;
    return line;
}

// A file that cannot be opened gives an empty string, so error messages can be built from it
// regardless.
std::string file_text(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> base64_decode(const std::string& text) {
    std::array<int, 256> value{};
    value.fill(-1);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        value[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        // Skips padding and whatever else is outside the alphabet.
        if (v < 0) continue;
        bits = bits << 6 | static_cast<unsigned>(v);
        count += 6;
        // At most one byte is ready per character, and leftover bits are dropped. "TWE=" brings
        // count to 6, 12 (emits 0x4D, leaves 4) and 10 (emits 0x61, leaves 2).
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

}  // namespace

// The whole row must match: 34 spaces followed by "1:07.250" does, but "1:60.000" or any trailing
// text does not.
bool shows_clock(const std::string& row) {
    static const std::regex clock(" {34}[0-9]{1,2}:[0-5][0-9]\\.[0-9]{3}");
    return std::regex_match(row, clock);
}

BrowserPage::BrowserPage(const std::string& directory, bool isolated) {
    // A driver that ended answers no more: its pipe's write fails, and the
    // reply that never comes says why, instead of the signal ending the test.
    signal(SIGPIPE, SIG_IGN);
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string logs = std::string(TEST_OUTPUT_DIR) + "/browser-" + std::to_string(getpid());
    try {
        std::vector<std::string> server{"python3", WEB_SERVER, "--port", "0"};
        if (!isolated) server.push_back("--no-isolation");
        server.push_back(directory);
        int server_out = -1;
        server_pid_ = spawn(server, nullptr, &server_out, logs + "-server.log");
        std::FILE* address_line = fdopen(server_out, "r");
        const std::string address = read_line(address_line).value_or("");
        std::fclose(address_line);
        // A prefix test, which also catches the empty string left by a server that ended without
        // printing; its stderr log then gives the reason.
        if (address.rfind("http://127.0.0.1:", 0) != 0)
            throw std::runtime_error("the server gave no address: " + address +
                                     file_text(logs + "-server.log"));

        // The server's pid gives each page of one test process a driver log of its own.
        driver_log_ = logs + "-" + std::to_string(server_pid_) + ".log";
        int to = -1, from = -1;
        driver_pid_ = spawn({"node", BROWSER_DRIVER, address}, &to, &from, driver_log_);
        to_driver_ = fdopen(to, "w");
        from_driver_ = fdopen(from, "r");
        // An "error: ..." reply becomes 0 here, which stop_all() skips; kill() with a negated 0
        // would signal the test's own group.
        browser_pid_ = std::atoi(command("pids").c_str());
    } catch (...) {
        // The destructor does not run when a constructor throws, so whatever has started is
        // stopped here.
        stop_all();
        throw;
    }
}

BrowserPage::~BrowserPage() { stop_all(); }

// The order matters: the driver gets its end of input first and up to 5 seconds to close the
// browser, and its output pipe stays open until it is gone. Only then is the browser's group
// killed, in case it outlived the driver.
void BrowserPage::stop_all() {
    // The driver closes its browser when its input ends.
    if (to_driver_) std::fclose(to_driver_);
    to_driver_ = nullptr;
    stop(driver_pid_, 5s);
    if (from_driver_) std::fclose(from_driver_);
    from_driver_ = nullptr;
    // Chromium runs in a process group of its own, with its helpers.
    if (browser_pid_ > 0) kill(-browser_pid_, SIGKILL);
    // The server's stdin is /dev/null, so no end of input can tell it to stop; it gets a signal
    // and 2 seconds before stop() kills the group.
    if (server_pid_ > 0) kill(-server_pid_, SIGTERM);
    stop(server_pid_, 2s);
    driver_pid_ = browser_pid_ = server_pid_ = -1;
}

// Commands and replies pair up strictly one line to one line, so `line` must hold no newline, or
// later calls would read the wrong replies. An "error: ..." reply is returned, not thrown; only
// the driver's end throws.
std::string BrowserPage::command(const std::string& line) {
    std::fputs((line + "\n").c_str(), to_driver_);
    // Without the flush the command could stay in our buffer while read_line() waits for its
    // reply.
    std::fflush(to_driver_);
    std::optional<std::string> reply = read_line(from_driver_);
    if (!reply) throw std::runtime_error("the browser driver ended:\n" + file_text(driver_log_));
    return *reply;
}

void BrowserPage::press(const std::string& key) { command("press " + key); }
void BrowserPage::down(const std::string& key) { command("down " + key); }
void BrowserPage::up(const std::string& key) { command("up " + key); }
void BrowserPage::type(const std::string& text) { command("type " + text); }

void BrowserPage::enter_command(const std::string& line) {
    type(line);
    press("Enter");
}

std::optional<testing_support::ScreenText> BrowserPage::screen() {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> words = image("pixels", width, height);
    // Returning before the assignment keeps the previous readable screen for report().
    if (words.empty()) return std::nullopt;
    last_screen_ = testing_support::read_bgra_screen(words, width, height);
    return last_screen_;
}

std::vector<std::uint32_t> BrowserPage::shown_pixels(int& width, int& height) {
    return image("shown", width, height);
}

testing_support::ShownFrame BrowserPage::shown() {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> words = shown_pixels(width, height);
    testing_support::ShownFrame frame = testing_support::read_scaled_frame(words, width, height);
    if (frame.text) last_screen_ = frame.text;
    return frame;
}

std::vector<std::uint32_t> BrowserPage::image(const std::string& which, int& width, int& height) {
    std::istringstream reply(command(which));
    std::string encoded;
    // An "error: ..." reply fails at the first number and so counts as no image.
    if (!(reply >> width >> height >> encoded) || width <= 0 || height <= 0) return {};
    const std::vector<std::uint8_t> bytes = base64_decode(encoded);
    if (bytes.size() != static_cast<std::size_t>(width) * height * 4) return {};
    // R, G, B, A bytes as the BGRA words the screen reader takes.
    std::vector<std::uint32_t> words(bytes.size() / 4);
    // The bytes 10 20 30 FF (hex) become the word FF102030.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint32_t{bytes[4 * i + 3]} << 24 | std::uint32_t{bytes[4 * i]} << 16 |
                   std::uint32_t{bytes[4 * i + 1]} << 8 | bytes[4 * i + 2];
    return words;
}

void BrowserPage::set_viewport(int width, int height, double ratio, bool touch) {
    std::ostringstream line;
    // For example "viewport 1000 800 1.5", with " touch" appended for a touch screen.
    line << "viewport " << width << ' ' << height << ' ' << ratio << (touch ? " touch" : "");
    command(line.str());
}

void BrowserPage::use_window_viewport() { command("viewport"); }

bool BrowserPage::wait_for_turn(int location) {
    // Locations count from 1, the table from 0.
    const std::string& place = game_texts::descriptions[location - 1][0];
    const bool ready = wait_until(
        [&] {
            // One read serves both checks, so the place and the clock come from the same frame.
            const auto now = screen();
            return now && now->line(game_texts::place_row) == place &&
                   shows_clock(now->line(game_texts::clock_row));
        },
        10s, 20ms);
    // Unlike the other waits, this one records a test failure itself, but does not end the test:
    // callers still have to check the result.
    EXPECT_TRUE(ready) << "no turn showing \"" << place << "\"";
    return ready;
}

bool BrowserPage::wait_for_line(int row, const std::string& text,
                                std::chrono::milliseconds deadline) {
    return wait_until(
        [&] {
            const auto now = screen();
            // Rows count from 1; a screen with fewer rows than asked for means "not yet", and the
            // size is checked before line() is called.
            return now && static_cast<int>(now->cells.size()) >= row && now->line(row) == text;
        },
        deadline, 20ms);
}

std::string BrowserPage::attribute(const std::string& name) { return command("attribute " + name); }

bool BrowserPage::wait_for_attribute(const std::string& name, const std::string& value,
                                     std::chrono::milliseconds deadline) {
    return wait_until([&] { return attribute(name) == value; }, deadline, 10ms);
}

bool BrowserPage::wait_until_running(std::chrono::milliseconds deadline) {
    return wait_for_attribute("game", "running", deadline);
}

pid_t BrowserPage::browser_pid() { return browser_pid_; }

std::string BrowserPage::report() {
    std::ostringstream out;
    out << "page state: data-game=\"" << attribute("game") << "\" data-exit-status=\""
        << attribute("exitStatus") << "\"\n";
    // Whatever screen() or shown() read last, not a fresh read, so it can be older than the
    // attributes above it.
    if (last_screen_) {
        out << "last screen read:\n";
        for (const std::string& line : last_screen_->lines()) out << "  |" << line << "\n";
    }
    std::ifstream log(driver_log_);
    out << "browser's messages (" << driver_log_ << "):\n" << log.rdbuf();
    return out.str();
}

}  // namespace web_testing
