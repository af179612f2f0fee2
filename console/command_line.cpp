/*
 * Turns the program's arguments into one CommandLine and builds the texts that answer help,
 * version and usage errors. The parser walks the arguments once from left to right, and the first
 * help, version or faulty argument ends the walk with a result that holds only that answer.
 * Nothing here prints or exits: a mistake comes back as an action with its message, which
 * usage_error_text can wrap for the player.
 */
#include "console/command_line.h"

#include <array>
#include <charconv>

#include "console/frame_placement.h"

namespace console {

namespace {

struct WindowOption {
    std::string_view name;
    bool takes_value;
};

// freeglut's own options, which it takes out of the command line itself.
constexpr std::array<WindowOption, 7> window_options{{
    {"-display", true},
    {"-geometry", true},
    {"-direct", false},
    {"-indirect", false},
    {"-iconic", false},
    {"-gldebug", false},
    {"-sync", false},
}};

// The pointer leads into the constant table, so it stays valid; null means the option is not one
// of freeglut's.
const WindowOption* window_option(std::string_view argument) {
    for (const WindowOption& option : window_options)
        if (option.name == argument) return &option;
    return nullptr;
}

// Leaves the line untouched when it returns false. When options repeat the last one wins: after
// "auto", a "3" sets the scale to 3 and clears auto_scale again.
bool read_scale(std::string_view text, CommandLine& line) {
    if (text == "auto") {
        line.auto_scale = true;
        return true;
    }
    int scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // from_chars stops at the first character that is no digit, so "2x" parses as 2 and is refused
    // only because end falls short of the text's end. An empty text or an overflowing number comes
    // back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || scale < 1 ||
        scale > largest_scale)
        return false;
    line.scale = scale;
    line.auto_scale = false;
    return true;
}

// Starts from a fresh CommandLine, so options read before the answer are dropped.
CommandLine answer(CommandLine::Action action, std::string error = {}) {
    CommandLine line;
    line.action = action;
    line.error = std::move(error);
    return line;
}

CommandLine usage_error(std::string message) {
    return answer(CommandLine::Action::usage_error, std::move(message));
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    // The program's name goes first, as in an argv, since glutInit expects it there; argc may be 0
    // or argv[0] null.
    line.window_arguments.emplace_back(argc > 0 && argv[0] ? argv[0] : "one-shot-before-dawn");
    std::string window_option_given;  // the first option that only a window takes
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") return answer(CommandLine::Action::help);
        if (argument == "--version" || argument == "-V")
            return answer(CommandLine::Action::version);
        if (argument == "--terminal") {
            line.terminal = true;
            continue;
        }
        if (argument == "--scale" || argument.starts_with("--scale=")) {
            std::string_view value;
            // "--scale=" is 8 characters long, so "--scale=3" leaves "3"; "--scale=" alone leaves
            // an empty value, which read_scale refuses.
            if (argument != "--scale")
                value = argument.substr(8);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usage_error("--scale needs a value: 1 to 8 or auto");
            if (!read_scale(value, line))
                return usage_error("bad scale '" + std::string(value) + "': give 1 to 8 or auto");
            if (window_option_given.empty()) window_option_given = "--scale";
            continue;
        }
        const WindowOption* option = window_option(argument);
        if (option == nullptr) return usage_error("unknown option '" + std::string(argument) + "'");
        line.window_arguments.emplace_back(argument);
        // The value is taken whatever it looks like: in "-display --help" the second word is the
        // display and no help is shown.
        if (option->takes_value) {
            if (i + 1 >= argc) return usage_error(std::string(argument) + " needs a value");
            line.window_arguments.emplace_back(argv[++i]);
        }
        if (window_option_given.empty()) window_option_given = argument;
    }
    // A terminal has no window to size or place: asking for both is a mistake
    // the player should hear of, not one the game quietly ignores.
    if (line.terminal && !window_option_given.empty())
        return usage_error(window_option_given + " is for the window, and --terminal opens none");
    return line;
}

std::string usage_text(std::string_view program) {
    std::string text = "Usage: ";
    text += program;
    text +=
        " [--scale N|auto] [X options]\n"
        "   or: ";
    text += program;
    text +=
        " --terminal\n"
        "A timed text adventure: find the werewolf in Pilgrim Park before dawn.\n"
        "\n"
        "  --terminal    play in this text terminal instead of a window\n"
        "  --scale N     show the 640x480 screen N times as large (1 to 8; 1 by default)\n"
        "  --scale auto  the largest N whose window fits in 80 % of the screen\n"
        "  -h, --help    print this help and exit\n"
        "  -V, --version print the version and exit\n"
        "\n"
        "X options: -display DISPLAY, -geometry WxH+X+Y, -iconic, -direct, -indirect,\n"
        "-gldebug, -sync.\n"
        "In the game: Alt+Enter switches full screen on and off, Pause freezes the screen\n"
        "and the game (not the night) until the next key, Ctrl+Break ends it.\n";
    return text;
}

std::string usage_error_text(std::string_view program, std::string_view error) {
    std::string text(program);
    text += ": ";
    text += error;
    text += "\nTry '";
    text += program;
    text += " --help' for more information.\n";
    return text;
}

// GAME_VERSION has to be a string literal, because the compiler joins it to its neighbours.
std::string version_text() { return "one-shot-before-dawn " GAME_VERSION "\n"; }

}  // namespace console
