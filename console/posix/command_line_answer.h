#pragma once

#include "console/command_line.h"

namespace console {

// --help, --version and a usage error are answered here and end the
// process, before any front end is started; a line that asks to run
// returns. `program` is argv[0], the name the player typed.
void answer_command_line(const CommandLine& line, const char* program);

}  // namespace console
