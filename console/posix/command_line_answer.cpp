/*
 * Prints the reply to a command line that does not ask to run, then ends the process; for run it
 * returns and start-up goes on.
 */
#include "console/posix/command_line_answer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/posix/process_exit.h"
#include "console/system.h"

namespace console {

void answer_command_line(const CommandLine& line, const char* program) {
    const char* slash = std::strrchr(program, '/');
    // A path such as /usr/games/demo is shown as demo; without a slash the whole argument is used.
    const std::string name = slash ? slash + 1 : program;
    switch (line.action) {
        case CommandLine::Action::run:
            return;
        case CommandLine::Action::help:
            std::fputs(usage_text(name).c_str(), stdout);
            // end_process does not return, so no case falls into the next.
            end_process(exit_orderly);
        case CommandLine::Action::version:
            std::fputs(version_text().c_str(), stdout);
            end_process(exit_orderly);
        case CommandLine::Action::usage_error:
            std::fputs(usage_error_text(name, line.error).c_str(), stderr);
            end_process(exit_usage);
    }
}

}  // namespace console
