/*
 * Reads back what the X screen shows where a window stands and shrinks it to one 640x480 frame.
 * The captured pixels are checked against the place where the frame must lie: black outside it,
 * blocks of one colour inside. Only a picture that passes is turned into text; the first deviation
 * leaves a fault instead, which shows_exactly counts as not shown.
 */
#include "tests/window/scaled_frame.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace window_testing {

namespace {

constexpr int frame_width = 640, frame_height = 480;
constexpr std::uint32_t black = 0xFF000000u;

// Counts the zero bits below a colour mask, so 0x00FF00 gives 8. A zero mask gives 0; without that
// test the loop would never end.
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
    width = height = 0;
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    const Window root = DefaultRootWindow(display);
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return {};
    // Reading the root window, not the window itself, takes in whatever covers it. The rectangle
    // must lie wholly on the screen, or the X server answers BadMatch.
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
            // The top byte is forced to 0xFF, so pixels compare equal to opaque constants such as
            // black whatever the server leaves there.
            pixels[static_cast<std::size_t>(row) * width + column] =
                0xFF000000u |
                static_cast<std::uint32_t>((p & image->red_mask) >> red & 0xFF) << 16 |
                static_cast<std::uint32_t>((p & image->green_mask) >> green & 0xFF) << 8 |
                static_cast<std::uint32_t>((p & image->blue_mask) >> blue & 0xFF);
        }
    XDestroyImage(image);
    return pixels;
}

// The largest whole scale that fits both ways, centred: 1400x1000 gives min(2, 2) = 2, with
// margins (1400 - 1280) / 2 = 60 and (1000 - 960) / 2 = 20.
Placement expected_placement(int client_width, int client_height) {
    if (client_width < frame_width || client_height < frame_height) return {};
    const int scale = std::min(client_width / frame_width, client_height / frame_height);
    return {scale, (client_width - frame_width * scale) / 2,
            (client_height - frame_height * scale) / 2};
}

ShownFrame read_shown_frame(Display* display, Window window) {
    ShownFrame shown;
    const std::vector<std::uint32_t> pixels =
        read_screen_pixels(display, window, shown.width, shown.height);
    if (pixels.empty()) {
        shown.fault = "the window could not be read";
        return shown;
    }
    const Placement at = expected_placement(shown.width, shown.height);
    const int right = at.x + frame_width * at.scale, bottom = at.y + frame_height * at.scale;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frame_width) * frame_height);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * shown.width + x];
            const bool inside = x >= at.x && x < right && y >= at.y && y < bottom;
            if (!inside) {
                if (pixel != black) {
                    shown.fault = "not black around the frame at (" + std::to_string(x) + "," +
                                  std::to_string(y) + ")";
                    return shown;
                }
                continue;
            }
            const int fx = (x - at.x) / at.scale, fy = (y - at.y) / at.scale;
            std::uint32_t& block = frame[static_cast<std::size_t>(fy) * frame_width + fx];
            // The scan runs row by row, so a block's top-left pixel is stored before the others
            // are compared with it. At scale 2 and at.x 60, column 62 stores frame column 1 and
            // column 63 is checked against it.
            const bool first = (x - at.x) % at.scale == 0 && (y - at.y) % at.scale == 0;
            if (first) {
                block = pixel;
            } else if (block != pixel) {
                shown.fault = "the block of frame pixel (" + std::to_string(fx) + "," +
                              std::to_string(fy) + ") is not of one colour at scale " +
                              std::to_string(at.scale);
                return shown;
            }
        }
    shown.text = testing_support::read_bgra_screen(frame, frame_width, frame_height);
    return shown;
}

// A '?' in any cell fails the frame, even where the expected rows have one too.
bool shows_exactly(const ShownFrame& frame, const std::vector<std::string>& rows) {
    if (!frame.text) return false;
    for (const auto& row : frame.text->cells)
        for (const testing_support::Cell& cell : row)
            if (cell.code == '?') return false;
    return testing_support::compare_lines(rows, *frame.text).empty();
}

}  // namespace window_testing
