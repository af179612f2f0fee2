#include "console/key_queue.h"

#include "console/console.h"

namespace console {

void key_pressed(std::int32_t) {}
void key_released(std::int32_t) {}
bool key_held(std::int32_t) { return false; }
void sync_lock_keys() {}
std::string poll_key() { return {}; }
std::int32_t next_key_event() { return 0; }
void wait_for_key() {}
void init_keyboard_and_clock() {}

}  // namespace console
