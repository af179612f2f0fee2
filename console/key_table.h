#pragma once

#include <cstdint>
#include <optional>

#include "console/key_queue.h"

namespace console {

// The modifier whose column of the key table decides a press's character
// entry: Alt wins over Ctrl, and Ctrl over Shift.
enum class ModifierColumn { none = 0, shift = 1, ctrl = 2, alt = 3 };

// The entry that a press of `code` puts into the character ring, as the PC
// keyboard BIOS would give it; none where the PC gives nothing (modifier,
// lock and pause keys, and combinations such as Ctrl+1).
std::optional<CharacterEntry> character_entry(std::int32_t code, ModifierColumn column);

// The scan code of the key that types character `code` (0 to 255); 0 when no
// key of the keyboard does.
std::uint8_t key_scan_code(std::int32_t code);

}  // namespace console
