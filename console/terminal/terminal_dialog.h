#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/system.h"
#include "console/terminal/terminal_keys.h"
#include "console/text_screen.h"

namespace console {

// The error report's box as the terminal shows it: cells drawn over the
// screen, answered from the keyboard.
class TerminalDialog {
public:
    explicit TerminalDialog(const DialogRequest& request);

    // Draws the box, centred, over a screen of rows x columns cells.
    void draw_over(std::vector<Cell>& cells, int rows, int columns) const;
    // The answer a key gives, if it gives one. Y and N answer Yes and No,
    // Enter the chosen button, Escape Yes (or OK), Ctrl+C stops the program;
    // Tab and the arrows choose another button. A box with OK alone takes
    // any key.
    std::optional<DialogAnswer> answer(const TerminalKey& key);

private:
    struct Button {
        DialogAnswer answer;
        std::string label;
    };
    std::string caption_;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    std::size_t chosen_ = 0;
};

}  // namespace console
