#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// What the command line asks for. The game's own options are --terminal,
// --scale, --help (-h) and --version (-V); freeglut's own X options pass
// through to it. --terminal takes neither --scale nor an X option.
struct CommandLine {
    enum class Action { run, help, version, usage_error };
    Action action = Action::run;
    int scale = 1;            // the window's size in frames; 1 to largest_scale
    bool auto_scale = false;  // --scale auto: chosen from the screen's size
    bool terminal = false;    // --terminal: play in the text terminal, not a window
    std::string error;        // the one-line complaint of a usage error
    // The arguments freeglut is given, the program's name first.
    std::vector<std::string> window_arguments;
};

CommandLine parse_command_line(int argc, char** argv);

// The usage text for --help; `program` is the name the program was started by.
std::string usage_text(std::string_view program);
// A usage error's complaint and where to read more, as GNU programs say it.
std::string usage_error_text(std::string_view program, std::string_view error);
std::string version_text();

}  // namespace console
