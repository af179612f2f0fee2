/*
 * Reads a window's area from the root window and turns it into colour words, whatever channel
 * layout the server uses. read_shown_frame passes those words on to the shared frame reader, or
 * reports a fault when there are none.
 */
#include "tests/window/scaled_frame.h"

#include <X11/Xutil.h>

namespace window_testing {

namespace {

// The position of the mask's lowest set bit: 0xFF0000 gives 16. An empty mask gives 0, as the loop
// would otherwise never end.
int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

std::vector<std::uint32_t> read_screen_pixels(Display* display, Window window, int& width,
                                              int& height) {
    // Cleared first and set only once the image is read, so a failure leaves 0x0 beside the empty
    // result.
    width = height = 0;
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    const Window root = DefaultRootWindow(display);
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return {};
    // Taken from the root at the window's translated origin, so that covering windows are in the
    // picture; the rectangle has to lie within the screen.
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    width = attributes.width;
    height = attributes.height;
    const int red = mask_shift(image->red_mask), green = mask_shift(image->green_mask),
              blue = mask_shift(image->blue_mask);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            pixels[static_cast<std::size_t>(row) * width + column] =
                0xFF000000u |
                static_cast<std::uint32_t>((p & image->red_mask) >> red & 0xFF) << 16 |
                static_cast<std::uint32_t>((p & image->green_mask) >> green & 0xFF) << 8 |
                static_cast<std::uint32_t>((p & image->blue_mask) >> blue & 0xFF);
        }
    // The pixels are copied out by now; Xlib's image is the caller's to free.
    XDestroyImage(image);
    return pixels;
}

ShownFrame read_shown_frame(Display* display, Window window) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = read_screen_pixels(display, window, width, height);
    if (pixels.empty()) {
        ShownFrame shown;
        shown.fault = "the window could not be read";
        return shown;
    }
    return testing_support::read_scaled_frame(pixels, width, height);
}

}  // namespace window_testing
