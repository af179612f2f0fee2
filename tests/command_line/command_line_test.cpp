// The game's command line, answered before any window or terminal is set
// up: the real binary with no X server and no terminal, its two output
// streams and its exit status read apart.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string out, err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game with `arguments`, without DISPLAY (a game that opened a
// display would fail with status 1) and with standard input and output on
// files, which no terminal is.
GameRun run_game(const std::string& arguments, const std::string& game = GAME_BINARY) {
    const fs::path scratch =
        fs::path(TEST_OUTPUT_DIR) / ("command-line-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const fs::path out = scratch / "out", err = scratch / "err";
    const std::string command = "exec env -u DISPLAY '" + game + "' " + arguments +
                                " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    GameRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    fs::remove_all(scratch);
    return run;
}

// --help and --version (-h, -V) answer on standard output without a
// display; a bad option or scale, or a window option with --terminal, is a
// one-line complaint and where to read more on standard error, status 2.
TEST(GameCommandLine, AnswersAndComplaintsOnTheirStreamsWithTheirStatuses) {
    struct Case {
        std::string arguments;
        int status;
        bool on_stdout;  // else on standard error
        std::string first_line;
    };
    const std::string usage = "Usage: one-shot-before-dawn [--scale N|auto] [X options]";
    const std::string version = "one-shot-before-dawn " GAME_VERSION;
    const Case cases[] = {
        {"--help", 0, true, usage},
        {"-h", 0, true, usage},
        {"--version", 0, true, version},
        {"-V", 0, true, version},
        {"--scale 9", 2, false, "one-shot-before-dawn: bad scale '9': give 1 to 8 or auto"},
        {"--scale", 2, false, "one-shot-before-dawn: --scale needs a value: 1 to 8 or auto"},
        {"--fullscreen", 2, false, "one-shot-before-dawn: unknown option '--fullscreen'"},
        {"--terminal --scale 2", 2, false,
         "one-shot-before-dawn: --scale is for the window, and --terminal opens none"},
        {"-display :5 --terminal", 2, false,
         "one-shot-before-dawn: -display is for the window, and --terminal opens none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const GameRun run = run_game(c.arguments);
        EXPECT_EQ(run.status, c.status);
        const std::string& output = c.on_stdout ? run.out : run.err;
        EXPECT_EQ(c.on_stdout ? run.err : run.out, "") << "the other stream stays empty";
        if (c.status == 0) {
            EXPECT_EQ(output.substr(0, output.find('\n')), c.first_line) << output;
        } else {
            EXPECT_EQ(output,
                      c.first_line + "\nTry 'one-shot-before-dawn --help' for more information.\n")
                << "one line and where to read more, not the usage";
        }
    }
}

// --terminal where there is no terminal: status 1, as a window without a
// display, and the reason on standard error.
TEST(GameCommandLine, TerminalWithoutATerminalEndsWithStatusOne) {
    const GameRun run = run_game("--terminal");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--terminal plays in a terminal, and this is none"), std::string::npos)
        << run.err;
}

// The game copied alone, without its window module: the answers and the
// terminal need no module, so all of them stay as they were; only the window
// cannot open, which is said, with status 1 as a missing display.
TEST(GameCommandLine, WithoutItsWindowModuleOnlyTheWindowIsMissing) {
    const fs::path folder =
        fs::path(TEST_OUTPUT_DIR) / ("game-alone-" + std::to_string(getpid())) / "games";
    fs::create_directories(folder);
    const fs::path game = folder / "one-shot-before-dawn";
    fs::copy_file(GAME_BINARY, game, fs::copy_options::overwrite_existing);

    const GameRun version = run_game("--version", game);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "one-shot-before-dawn " GAME_VERSION "\n");
    const GameRun usage = run_game("--fullscreen", game);
    EXPECT_EQ(usage.status, 2) << usage.err;
    const GameRun terminal = run_game("--terminal", game);
    EXPECT_EQ(terminal.status, 1);
    EXPECT_NE(terminal.err.find("--terminal plays in a terminal, and this is none"),
              std::string::npos)
        << terminal.err;

    const GameRun window = run_game("", game);
    EXPECT_EQ(window.status, 1);
    EXPECT_EQ(window.out, "");
    EXPECT_NE(window.err.find("cannot load the window: "), std::string::npos) << window.err;
    EXPECT_NE(window.err.find("one-shot-before-dawn/window.so"), std::string::npos)
        << "the reason names the module\n"
        << window.err;
    fs::remove_all(folder.parent_path());
}

}  // namespace
