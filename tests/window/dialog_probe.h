#pragma once

#include <string_view>

#include "console/system.h"

// What dialog_probe shows and how its exit status tells the answer; shared
// by the probe and the window test.
namespace dialog_probe {

inline constexpr std::string_view yes_no_caption = "Unhandled Error #5";
inline constexpr std::string_view yes_no_text = "Line:57\nIllegal function call\nContinue?";
inline constexpr std::string_view ok_caption = "Critical Error #1";
inline constexpr std::string_view ok_text = "Out of memory";

inline constexpr int exit_status(console::DialogAnswer answer) {
    switch (answer) {
        case console::DialogAnswer::ok:
            return 10;
        case console::DialogAnswer::yes:
            return 11;
        case console::DialogAnswer::no:
            return 12;
        case console::DialogAnswer::abandoned:
            return 13;
        case console::DialogAnswer::ctrl_break:
            return 14;
    }
    return console::exit_usage;
}

}  // namespace dialog_probe
