#pragma once

#include "adventure/text_lines.h"

namespace adventure {

// A page that waits for one key: clears the screen, prints the lines, throws
// away the keys typed so far and waits for a fresh one.
void show_key_page(TextLines lines);

}  // namespace adventure
