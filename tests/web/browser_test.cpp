// The game's page in headless Chromium: the real page served by the project's
// server, real key events, the canvas read back as text, and the end of the
// game read from the page's root element.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/code_page_437.h"
#include "console/system.h"
#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/support/wait_until.h"
#include "tests/web/browser_page.h"

namespace web_testing {
namespace {

using namespace game_texts;

const std::string game_page = WEB_BUILD_DIR "/page";
const std::string probe_page = WEB_BUILD_DIR "/probe";
const std::string bundle = WEB_BUILD_DIR "/bundle";

std::vector<std::string> rows(std::vector<std::string> lines) {
    lines.resize(30);
    return lines;
}

const std::vector<std::string> introduction_screen = rows(game_testing::introduction_screen());

// Row 2 holds the clock, which is compared apart.
const std::vector<std::string> first_turn = rows(game_testing::turn_screen(start_location));

class BrowserGame : public ::testing::Test {
protected:
    void open(const std::string& directory = game_page, bool isolated = true) {
        page_ = std::make_unique<BrowserPage>(directory, isolated);
        ASSERT_EQ(page().command("isolated"), isolated ? "true" : "false");
    }
    BrowserPage& page() { return *page_; }

    void start_game() {
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(page().wait_until_running()) << "the game never ran";
        ASSERT_TRUE(page().wait_for_line(introduction_row, introduction[0], 20s))
            << "no introduction";
    }

    void start_first_turn() {
        ASSERT_NO_FATAL_FAILURE(start_game());
        page().press("Space");
        ASSERT_TRUE(page().wait_for_turn(start_location));
    }

    // Ended in order or not: the page says so on its root element and in
    // words, and the canvas keeps its last picture.
    void expect_end(int status) {
        ASSERT_TRUE(page().wait_for_attribute("game", "ended")) << "the game did not end";
        EXPECT_EQ(page().attribute("exitStatus"), std::to_string(status));
        const std::string words = page().command("text ended");
        EXPECT_EQ(words.rfind(status == 0 ? "The game has ended. "
                                          : "The game has ended because of an error. ",
                              0),
                  0u)
            << words;
        EXPECT_NE(words.find("Play again"), std::string::npos) << words;
    }

    void TearDown() override {
        if (HasFailure() && page_) std::cerr << page_->report();
    }

    std::unique_ptr<BrowserPage> page_;
};

TEST_F(BrowserGame, IntroductionMoveAndPage) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    auto shown = page().screen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lines(), introduction_screen);
    EXPECT_EQ(shown->at(introduction_row, 1).foreground, 7) << "light grey";
    EXPECT_EQ(shown->at(introduction_row, 1).background, 0);

    page().press("Space");
    ASSERT_TRUE(page().wait_for_turn(start_location));
    shown = page().screen();
    ASSERT_TRUE(shown);
    std::vector<std::string> turn = shown->lines();
    turn[clock_row - 1] = "";
    EXPECT_EQ(turn, first_turn);

    page().enter_command("east");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));

    // The page throws away the command's own keys before it shows, so the
    // first key pressed once it shows leaves it.
    page().enter_command("inv");
    ASSERT_TRUE(page().wait_for_line(3, inventory_line));
    page().press("Space");
    ASSERT_TRUE(page().wait_for_turn(east_of_start)) << "the page did not give way";
    EXPECT_EQ(page().attribute("game"), "running");
}

TEST_F(BrowserGame, TypingWithBackspace) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    const int prompt = prompt_row(start_location);
    page().type("eats");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EATS"));
    page().press("Backspace");
    page().press("Backspace");
    page().press("Backspace");
    ASSERT_TRUE(page().wait_for_line(prompt, "> E"));
    page().type("ast");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EAST"));
    page().press("Enter");
    EXPECT_TRUE(page().wait_for_turn(east_of_start));
    // Ctrl+W cannot be kept from the browser: a running game asks first.
    EXPECT_EQ(page().command("leave"), "true");
}

// The rows that hold text, in UTF-8 from code page 437, joined by tabs: the
// live region's text as the driver gives it.
std::string region_text(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        if (row.empty()) continue;
        if (!text.empty()) text += '\t';
        for (const char c : row)
            console::append_utf8(text, console::unicode_of_cp437(static_cast<std::uint8_t>(c)));
    }
    return text;
}

// The screen's text for assistive technology, read through Chromium's
// accessibility tree: the page's live region holds the canvas's text once
// each screen is complete (the introduction, a turn, a page, an ending with
// its prompt), without the night clock, whose changes change nothing in it;
// typed letters reach it; F2 and the page's button put the time left in it,
// and F2 never reaches the game.
TEST_F(BrowserGame, TheLiveRegionTellsTheScreensTextAndTheTimeLeft) {
    std::string region;
    // The region as the canvas shows the screen now, clock left out.
    const auto region_shows_screen = [&] {
        std::string expected;
        const bool same = testing_support::wait_until(
            [&] {
                const auto shown = page().screen();
                if (!shown) return false;
                expected = region_text(game_testing::without_clock(*shown).lines());
                region = page().command("region");
                return region == expected;
            },
            5s, 50ms);
        EXPECT_EQ(region, expected);
        return same;
    };
    const std::regex time_left("\t[1-9] minutes left$");

    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return page().command("region") == region_text(introduction_screen); }, 5s, 50ms))
        << page().command("region");
    // The introduction leaves at any key the game is given: F2 is not.
    page().press("F2");
    EXPECT_EQ(page().command("frame-requests 500"), "0") << "the screen changed";
    EXPECT_TRUE(page().command("region").ends_with("\tThe night has not begun"))
        << page().command("region");
    page().press("Space");
    ASSERT_TRUE(page().wait_for_turn(start_location));
    ASSERT_TRUE(region_shows_screen()) << "a turn";
    EXPECT_EQ(page().command("region-changes 2000"), "0") << "the clock ran meanwhile";

    const int prompt = prompt_row(start_location);
    page().type("ea");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EA"));
    ASSERT_TRUE(region_shows_screen()) << "typed letters";
    // Each time asked, the time left is put anew; a change of the screen
    // takes it away.
    page().command("click #time-left");
    EXPECT_TRUE(std::regex_search(page().command("region"), time_left)) << page().command("region");
    page().type("st");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EAST"));
    ASSERT_TRUE(region_shows_screen()) << "the typed line, the time left gone";
    page().press("F2");
    EXPECT_TRUE(std::regex_search(page().command("region"), time_left)) << page().command("region");
    page().press("Enter");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));
    ASSERT_TRUE(region_shows_screen()) << "a move";

    page().enter_command("inv");
    ASSERT_TRUE(page().wait_for_line(3, inventory_line));
    ASSERT_TRUE(region_shows_screen()) << "a page";
    page().press("Space");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));
    page().enter_command("quit");
    ASSERT_TRUE(page().wait_for_line(last_row, end_prompt));
    ASSERT_TRUE(region_shows_screen()) << "the end prompt";
    EXPECT_TRUE(region.ends_with("\t" + end_prompt)) << region;
}

TEST_F(BrowserGame, QuitReachesTheEndPromptAndItsKeyEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    page().enter_command("quit");
    ASSERT_TRUE(page().wait_for_line(last_row, end_prompt));
    EXPECT_EQ(page().attribute("game"), "running") << "the prompt waits for its key";
    page().press("Space");
    ASSERT_NO_FATAL_FAILURE(expect_end(console::exit_orderly));
    auto last = page().screen();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->line(last_row), end_prompt) << "the canvas keeps its last picture";
    EXPECT_EQ(page().command("leave"), "false") << "an ended game still asks before leaving";
}

TEST_F(BrowserGame, TheShotAtTheStatueEndsTheGameInGreen) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    page().enter_command("e");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));
    page().enter_command("s");
    ASSERT_TRUE(page().wait_for_turn(statue_location));
    page().enter_command("fire pistol");
    ASSERT_TRUE(page().wait_for_line(last_row, end_prompt));
    auto ending = page().screen();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->line(1), shot_line);
    EXPECT_EQ(ending->at(1, 1).foreground, 2);
    page().press("Space");
    expect_end(console::exit_orderly);
}

TEST_F(BrowserGame, CtrlPauseAtThePromptEndsInOrder) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    page().down("ControlLeft");
    page().press("Pause");
    page().up("ControlLeft");
    expect_end(console::exit_orderly);
}

// Paused, the night clock stands still on the canvas; the next key frees it
// and is used up by it, typing nothing.
TEST_F(BrowserGame, PauseFreezesTheClockUntilTheNextKey) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    page().press("Pause");
    auto frozen = page().screen();
    ASSERT_TRUE(frozen);
    // The clock shows thousandths: running, it changes between any two reads.
    std::this_thread::sleep_for(300ms);
    const std::string clock = page().screen()->line(clock_row);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(page().screen()->line(clock_row), clock) << "the clock ran on while paused";

    page().press("KeyX");
    EXPECT_TRUE(testing_support::wait_until(
        [&] { return page().screen()->line(clock_row) != clock; }, 5s, 20ms))
        << "the key after the pause did not free the clock";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(page().screen()->line(prompt_row(start_location)), ">")
        << "the key that ended the pause was typed";
}

// A hidden page is asked for no frame and draws none, while the night goes
// on; shown again, it shows the clock as it stands at once.
TEST_F(BrowserGame, AHiddenPageAsksForNoFrameAndShowsTheClockWhenBack) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    EXPECT_GT(std::stoi(page().command("frame-requests 1000")), 10) << "the clock's frames";
    page().command("blur");
    ASSERT_EQ(page().command("hidden"), "true");
    EXPECT_EQ(page().command("frame-requests 1000"), "0");
    const std::string hidden_clock = page().screen()->line(clock_row);
    page().command("focus");
    ASSERT_EQ(page().command("hidden"), "false");
    EXPECT_TRUE(testing_support::wait_until(
        [&] {
            const std::string clock = page().screen()->line(clock_row);
            return shows_clock(clock) && clock != hidden_clock;
        },
        2s, 20ms))
        << "the clock did not move on";
}

// Alt went down, then the page lost the focus and the release went
// elsewhere: back on the page, Enter is Enter, not Alt+Enter.
TEST_F(BrowserGame, AltHeldWhenTheFocusLeftDoesNotSwallowTheNextEnter) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn());
    page().type("east");
    ASSERT_TRUE(page().wait_for_line(prompt_row(start_location), "> EAST"));
    page().command("alt-down");
    page().command("blur");
    page().command("focus");
    page().press("Enter");
    EXPECT_TRUE(page().wait_for_turn(east_of_start)) << "Enter was swallowed";
}

// The frame as shown, in device pixels: each screen pixel an exact block of
// the largest whole number of device pixels that fits the room above the
// notes, centred on black, at each ratio (1.5 takes 2), after a change of
// ratio alone, after a resize alone, and in and out of full screen; a room
// smaller than the frame shows it whole, scaled down. Each size keeps its
// scale with notes of any height up to 160 CSS pixels.
struct Screen {
    double ratio;
    int width;  // CSS pixels
    int height;
    int scale;  // device pixels a screen pixel; 0 for a room smaller than the frame
};

TEST_F(BrowserGame, FrameIsExactAtEveryPixelRatioAfterResizesAndInFullScreen) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    std::string fault;
    auto shows_introduction_at = [&](int scale) {
        return testing_support::wait_until(
            [&] {
                int width = 0, height = 0;
                const std::vector<std::uint32_t> pixels = page().shown_pixels(width, height);
                const std::string area =
                    std::to_string(width) + "x" + std::to_string(height) + " device pixels: ";
                if (scale == 0) {
                    fault = testing_support::scaled_down_fault(pixels, width, height,
                                                               introduction_screen);
                    fault = fault.empty() ? "" : area + fault;
                    return fault.empty();
                }
                const testing_support::ShownFrame shown =
                    testing_support::read_scaled_frame(pixels, width, height);
                const int fitting = testing_support::expected_placement(width, height).scale;
                fault = !shown.fault.empty()                         ? shown.fault
                        : !shows_exactly(shown, introduction_screen) ? "not the introduction"
                        : fitting != scale ? "scale " + std::to_string(fitting)
                                           : "";
                fault = fault.empty() ? "" : area + fault;
                return fault.empty();
            },
            10s, 50ms);
    };
    const Screen screens[] = {
        {1, 1000, 800, 1}, {1.5, 1000, 800, 2}, {2, 1000, 700, 2},
        {3, 1000, 800, 4}, {3, 700, 640, 3},    {1, 600, 500, 0},
    };
    for (const Screen& screen : screens) {
        page().set_viewport(screen.width, screen.height, screen.ratio);
        EXPECT_TRUE(shows_introduction_at(screen.scale))
            << "at " << screen.ratio << " on " << screen.width << "x" << screen.height << ", "
            << fault;
    }

    // The browser's screen is 1600x1200: full screen takes scale 2.
    page().use_window_viewport();
    page().down("AltLeft");
    page().press("Enter");
    page().up("AltLeft");
    ASSERT_TRUE(testing_support::wait_until([&] { return page().command("fullscreen") == "true"; },
                                            5s, 10ms))
        << "Alt+Enter did not make the page full screen";
    EXPECT_TRUE(shows_introduction_at(2)) << "in full screen, " << fault;
    EXPECT_EQ(page().command("words full-screen"), "Leave full screen");
    page().command("click #full-screen");
    ASSERT_TRUE(testing_support::wait_until([&] { return page().command("fullscreen") == "false"; },
                                            5s, 10ms))
        << "the button did not leave full screen";
    EXPECT_TRUE(shows_introduction_at(1)) << "out of full screen, " << fault;
    EXPECT_EQ(page().command("words full-screen"), "Full screen");
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The headers that a _headers file (Netlify's, Cloudflare Pages') gives
// every path: the indented "Name: value" lines under its "/*" line.
std::map<std::string, std::string> headers_for_every_path(const std::string& text) {
    std::map<std::string, std::string> headers;
    std::istringstream lines(text);
    bool every_path = false;
    static const std::regex header(R"re(\s+([A-Za-z-]+):\s*(.*\S)\s*)re");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.empty() || line[0] == '#') continue;
        if (!std::isspace(static_cast<unsigned char>(line[0])))
            every_path = line == "/*";
        else if (every_path && std::regex_match(line, match, header))
            headers[match[1]] = match[2];
    }
    return headers;
}

// The headers that Apache's .htaccess sets: its "Header set Name "value"" lines.
std::map<std::string, std::string> apache_headers(const std::string& text) {
    std::map<std::string, std::string> headers;
    static const std::regex header(R"re((?:^|\n)\s*Header set ([A-Za-z-]+) "([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), header), end; it != end; ++it)
        headers[(*it)[1]] = (*it)[2];
    return headers;
}

// The bundle: its zip holds the same files, the folder served by the
// project's server plays, and the header files of other hosts ask for the
// headers the server sends, which isolate the page.
TEST_F(BrowserGame, TheBundleServesAndPlaysAndTellsHostsWhatToSend) {
    namespace fs = std::filesystem;
    const fs::path unpacked = fs::path(TEST_OUTPUT_DIR) / ("bundle-" + std::to_string(getpid()));
    fs::remove_all(unpacked);
    const std::string unzip =
        "python3 -m zipfile -e '" WEB_BUNDLE_ZIP "' '" + unpacked.string() + "'";
    ASSERT_EQ(std::system(unzip.c_str()), 0) << unzip;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(bundle)) {
        const fs::path name = entry.path().filename();
        files.push_back(name.string());
        EXPECT_TRUE(fs::exists(unpacked / name)) << name << " is not in the zip";
        EXPECT_TRUE(fs::exists(unpacked / name) &&
                    file_text(unpacked / name) == file_text(entry.path()))
            << name << " differs in the zip";
    }
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(unpacked), {})),
              files.size())
        << "the zip holds more than the folder";
    fs::remove_all(unpacked);

    ASSERT_NO_FATAL_FAILURE(open(bundle));
    ASSERT_TRUE(page().wait_until_running()) << "the game never ran";
    ASSERT_TRUE(page().wait_for_line(introduction_row, introduction[0], 20s)) << "no introduction";
    page().press("Space");
    ASSERT_TRUE(page().wait_for_turn(start_location));
    page().enter_command("east");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));

    const std::string htaccess = file_text(fs::path(bundle) / ".htaccess");
    const std::pair<const char*, std::map<std::string, std::string>> host_files[] = {
        {"_headers", headers_for_every_path(file_text(fs::path(bundle) / "_headers"))},
        {".htaccess", apache_headers(htaccess)},
    };
    for (const auto& [file, asked] : host_files)
        for (const char* name : {"Cross-Origin-Opener-Policy", "Cross-Origin-Embedder-Policy"}) {
            const std::string sent = page().command(std::string("header . ") + name);
            EXPECT_FALSE(sent.empty()) << name;
            EXPECT_TRUE(asked.count(name) && asked.at(name) == sent)
                << file << " asks for " << name << ": \""
                << (asked.count(name) ? asked.at(name) : "nothing") << "\", the server sent \""
                << sent << "\"";
        }
    EXPECT_EQ(page().command("header game.wasm Content-Type"), "application/wasm");
    EXPECT_TRUE(
        std::regex_search(htaccess, std::regex(R"re(\nAddType application/wasm \.wasm\n)re")))
        << htaccess;
}

// roff's arguments of a request line, quoted ones whole.
std::vector<std::string> roff_arguments(const std::string& line) {
    std::vector<std::string> arguments;
    static const std::regex argument(R"re("([^"]*)"|(\S+))re");
    for (std::sregex_iterator it(line.begin(), line.end(), argument), end; it != end; ++it)
        arguments.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return arguments;
}

// What the manual page tells a player to type and press: the commands of
// HOW TO PLAY (its arguments in capitals: NORTH, N, GO NORTH, ...) and the
// keys of KEYS up to its paragraph on terminals.
std::vector<std::string> manual_commands_and_keys(const std::string& manual) {
    std::vector<std::string> found;
    std::istringstream lines(manual);
    std::string section, previous;
    bool keys_done = false;
    static const std::regex capitals("[A-Z]+( [A-Z]+)*");
    for (std::string line; std::getline(lines, line); previous = line) {
        if (line.rfind(".SH ", 0) == 0) section = line.substr(4);
        const bool bold = line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0;
        if (section == "HOW TO PLAY" && bold) {
            const std::vector<std::string> arguments = roff_arguments(line);
            for (auto it = arguments.begin() + 1; it != arguments.end(); ++it)
                if (std::regex_match(*it, capitals)) found.push_back(*it);
        } else if (section == "KEYS" && !keys_done) {
            if (line == ".PP") keys_done = true;
            if (previous == ".TP" && bold) found.push_back(roff_arguments(line).at(1));
        }
    }
    return found;
}

bool has_word(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        if ((at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]))) &&
            (after == text.size() || !std::isalpha(static_cast<unsigned char>(text[after]))))
            return true;
    }
    return false;
}

std::string base64_of_file(const std::string& path) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string bytes = file_text(path);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned bits = 0;
        for (std::size_t k = 0; k < 3; ++k)
            bits = bits << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[bits >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

// What the page says of itself: its description for link previews, the
// game's icon, a message where JavaScript is off, and under the canvas the
// commands and keys of the manual page, How to play opened without
// disturbing the frame.
TEST_F(BrowserGame, ThePageDescribesItselfWithTheGamesIconAndTheManualsCommandsAndKeys) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    auto query = [&](const std::string& selector, const std::string& name) {
        return page().command("query " + selector + "|" + name);
    };
    const std::string description = query("meta[name=description]", "content");
    EXPECT_NE(description.find("text adventure"), std::string::npos) << description;
    EXPECT_EQ(query("meta[property='og:description']", "content"), description);
    EXPECT_EQ(query("meta[property='og:title']", "content"), "One Shot Before Dawn");
    EXPECT_EQ(query("meta[property='og:type']", "content"), "website");
    for (const char* size : {"48x48", "256x256"}) {
        const std::string icon = query(std::string("link[rel=icon][sizes='") + size + "']", "href");
        ASSERT_FALSE(icon.empty()) << "no icon of " << size;
        EXPECT_TRUE(page().command("fetch " + icon) ==
                    base64_of_file(std::string(GAME_ICONS "/") + size + ".png"))
            << icon << " is not the game's icon of " << size;
    }

    EXPECT_EQ(page().command("words how-to-play"), "How to play") << "How to play starts closed";
    // Room for the frame with How to play open.
    page().set_viewport(1000, 900, 1);
    page().command("click #how-to-play summary");
    const std::string notes = page().command("words notes");
    const std::vector<std::string> told = manual_commands_and_keys(file_text(MANUAL_PAGE));
    EXPECT_GE(told.size(), 20u) << "the manual page was not read";
    for (const std::string& what : told)
        EXPECT_TRUE(has_word(notes, what)) << "the page does not tell of " << what << ": " << notes;
    testing_support::ShownFrame last;
    EXPECT_TRUE(testing_support::wait_until(
        [&] {
            last = page().shown();
            return shows_exactly(last, introduction_screen);
        },
        10s, 50ms))
        << "with How to play open: " << last.fault;

    const std::string without_script = page().command("noscript");
    EXPECT_NE(without_script.find("JavaScript"), std::string::npos) << without_script;
}

TEST_F(BrowserGame, APageWithoutTheIsolationHeadersSaysSo) {
    ASSERT_NO_FATAL_FAILURE(open(game_page, false));
    EXPECT_EQ(page().attribute("game"), "unavailable");
    const std::string notice = page().command("text notice");
    EXPECT_NE(notice.find("not cross-origin isolated"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Cross-Origin-Opener-Policy: same-origin"), std::string::npos);
    EXPECT_NE(notice.find("Cross-Origin-Embedder-Policy: require-corp"), std::string::npos);
}

// The error report through the probe: the dialog's texts and buttons, then
// each answer.
struct Answer {
    const char* name;
    const char* error_key;
    // Keys pressed one after the other, or "click SELECTOR" for the mouse.
    const char* answer;
    bool goes_on;
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

class ErrorReport : public BrowserGame, public ::testing::WithParamInterface<Answer> {};

TEST_P(ErrorReport, AnswerDecidesTheEnd) {
    const Answer& answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(probe_page));
    ASSERT_TRUE(page().wait_until_running());
    ASSERT_TRUE(page().wait_for_line(1, "E: an error, C: a critical error", 20s));
    page().press(answer.error_key);
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return !page().command("text report-caption").empty(); }, 10s, 10ms))
        << "no error report";
    const bool critical = std::string(answer.error_key) == "KeyC";
    EXPECT_EQ(page().command("text report-caption"),
              critical ? "Critical Error" : "Unhandled Error #5");
    EXPECT_EQ(page().command("text report-text"),
              critical ? "Division by zero" : "Line:7 Illegal function call Continue?");
    EXPECT_EQ(page().command("text report-buttons"), critical ? "OK" : "Yes No");
    EXPECT_TRUE(page().wait_for_line(2, "before the error")) << "the screen under the report";
    EXPECT_EQ(page().attribute("game"), "running") << "the report blocks the program";

    const std::string given = answer.answer;
    if (given.rfind("click ", 0) == 0) {
        EXPECT_EQ(page().command(given), "ok");
    } else {
        std::istringstream keys(given);
        for (std::string key; keys >> key;) page().press(key);
    }
    if (answer.goes_on) {
        ASSERT_TRUE(page().wait_for_line(3, "went on"));
        ASSERT_TRUE(page().wait_for_line(last_row, end_prompt));
        page().press("Space");
        expect_end(console::exit_orderly);
    } else {
        expect_end(console::exit_failed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorReport,
    ::testing::Values(Answer{"Yes", "KeyE", "KeyY", true}, Answer{"No", "KeyE", "KeyN", false},
                      Answer{"EscapeIsYes", "KeyE", "Escape", true},
                      Answer{"TabThenEnterIsNo", "KeyE", "Tab Enter", false},
                      Answer{"EscapeIsYesOnNo", "KeyE", "Tab Escape", true},
                      // Had Space answered, it would have been Yes.
                      Answer{"SpaceAnswersNothing", "KeyE", "Space KeyN", false},
                      Answer{"ClickOnNo", "KeyE", "click #report-buttons button:last-child", false},
                      Answer{"CriticalOk", "KeyC", "Enter", false}),
    [](const auto& answer) { return std::string(answer.param.name); });

}  // namespace
}  // namespace web_testing
