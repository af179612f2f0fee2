#pragma once

namespace adventure {

// The whole game, from the introduction to an ending. Runs on the console's
// program thread and never returns: every ending goes through end_program.
void run_adventure();

}  // namespace adventure
