#include "console/x11/window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/x11/window_icon.h"

namespace console {

namespace {

// _NET_WM_ICON: for each size its width, its height and its pixels, row by
// row, as 0xAARRGGBB. Xlib takes 32-bit properties as longs. Sizes that
// would make the request longer than the server takes are left out, the
// largest first.
std::vector<long> icon_property(Display* display) {
    const long longest = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display)
                                                              : XMaxRequestSize(display);
    // In 4-byte units: the request's own header is 6 of them.
    const long room = longest - 6;
    std::vector<long> words;
    for (int size : icon_sizes) {
        const long needed = 2 + static_cast<long>(size) * size;
        if (static_cast<long>(words.size()) + needed > room) break;
        words.push_back(size);
        words.push_back(size);
        const int block = size / icon_picture_size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                words.push_back(static_cast<long>(icon_picture[static_cast<std::size_t>(
                    y / block * icon_picture_size + x / block)]));
    }
    return words;
}

void set_cardinals(Display* display, Window window, const char* name,
                   const std::vector<long>& values) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

}  // namespace

void set_window_identity(Display* display, Window window) {
    // Xlib takes the names as writable strings, and writes none.
    std::string instance = "one-shot-before-dawn";
    std::string class_name = "OneShotBeforeDawn";
    XClassHint hint{instance.data(), class_name.data()};
    XSetClassHint(display, window, &hint);
    set_cardinals(display, window, "_NET_WM_ICON", icon_property(display));
    set_cardinals(display, window, "_NET_WM_PID", {static_cast<long>(getpid())});
    XFlush(display);
}

}  // namespace console
