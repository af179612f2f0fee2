#pragma once

#include <vector>

#include "console/dialog_box.h"
#include "console/text_screen.h"

namespace console {

// The error report's box as the terminal shows it: its cells centred over
// a screen of rows x columns cells, with the code page's double-line frame
// on its outer cells, where a window has its border. Whatever of the box
// falls outside the screen is left off.
void draw_dialog_over(const DialogBox& box, std::vector<Cell>& cells, int rows, int columns);

}  // namespace console
