#include "console/end_program.h"

#include "console/console.h"

namespace console {

void end_program() { park_program(); }

}  // namespace console
