#include "console/lifecycle.h"

#include <cstdlib>

#include "console/console.h"

namespace console {

void park_program() {
    Console& c = current();
    c.life.program_parked = true;
    c.system.park_thread();
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console
