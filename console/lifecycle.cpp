#include "console/lifecycle.h"

#include <cstdlib>

#include "console/system.h"

namespace console {

void park_program(Lifecycle& life, System& system) {
    life.program_parked = true;
    system.park_thread();
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console
