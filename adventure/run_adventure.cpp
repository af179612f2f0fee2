#include "adventure/adventure.h"

#include "console/end_program.h"

namespace adventure {

void run_adventure() { console::end_program(); }

}  // namespace adventure
