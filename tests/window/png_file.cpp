/*
 * Decodes a PNG into plain colour words. read_png walks the chunks, taking size and format from
 * the header and gathering the compressed data, then inflates it with zlib. unfilter must turn the
 * rows back into real bytes before the pixels are packed. A failed check gives nothing instead of
 * a partial image.
 */
#include "tests/window/png_file.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace window_testing {

namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Without the unsigned cast, a byte from 0x80 up would sign-extend where char is signed and
    // spoil the higher bytes. 00 00 01 02 gives 258.
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Picks the neighbour nearest to left + up - up_left; ties go to left, then up. For 10, 20 and 15
// the guess is 15, so up_left wins.
int paeth(int left, int up, int up_left) {
    const int guess = left + up - up_left;
    const int to_left = std::abs(guess - left), to_up = std::abs(guess - up),
              to_up_left = std::abs(guess - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// Undoes each row's filter in place; false for an unknown filter.
bool unfilter(std::vector<unsigned char>& data, int height, std::size_t stride, int channels) {
    // The row above the first counts as zeros; later this holds the row above with its filter
    // already undone.
    std::vector<unsigned char> previous(stride, 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data.data() + static_cast<std::size_t>(y) * (stride + 1);
        const int filter = row[0];
        unsigned char* pixels = row + 1;
        for (std::size_t i = 0; i < stride; ++i) {
            // The same channel one pixel back, already undone because the row is rewritten from
            // left to right; the first pixel takes 0.
            const int left = i >= static_cast<std::size_t>(channels) ? pixels[i - channels] : 0;
            const int up = previous[i];
            const int up_left =
                i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
            int add = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    add = left;
                    break;
                case 2:
                    add = up;
                    break;
                case 3:
                    add = (left + up) / 2;
                    break;
                case 4:
                    add = paeth(left, up, up_left);
                    break;
                default:
                    return false;
            }
            // The sum wraps at 256: 250 + 10 is stored as 4.
            pixels[i] = static_cast<unsigned char>(pixels[i] + add);
        }
        previous.assign(pixels, pixels + stride);
    }
    return true;
}

}  // namespace

std::optional<PngImage> read_png(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
    PngImage image;
    int channels = 0;
    std::string compressed;
    // Besides its data a chunk has 12 bytes: length, kind and a closing checksum, which is stepped
    // over.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = big_endian(bytes, at);
        const std::string kind = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size()) return std::nullopt;
        const std::size_t data = at + 8;
        if (kind == "IHDR") {
            image.width = static_cast<int>(big_endian(bytes, data));
            image.height = static_cast<int>(big_endian(bytes, data + 4));
            const int depth = static_cast<unsigned char>(bytes[data + 8]);
            const int colour = static_cast<unsigned char>(bytes[data + 9]);
            const int interlace = static_cast<unsigned char>(bytes[data + 12]);
            if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) return std::nullopt;
            channels = colour == 2 ? 3 : 4;
        } else if (kind == "IDAT") {
            // The chunks are pieces of one zlib stream, so they are joined before inflating.
            compressed += bytes.substr(data, length);
        }
        at += 12 + length;
    }
    if (channels == 0 || image.width <= 0 || image.height <= 0) return std::nullopt;
    const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
    // Each row has a filter byte ahead of its pixels: 2 RGB pixels take 7 bytes.
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(image.height));
    uLongf raw_size = raw.size();
    // uncompress fails when the data outgrows the buffer; the size comparison catches data that
    // falls short, so unfilter gets only full rows.
    if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
        raw_size != raw.size() || !unfilter(raw, image.height, stride, channels))
        return std::nullopt;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = raw.data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* pixel = row + static_cast<std::size_t>(x) * channels;
            const std::uint32_t alpha = channels == 4 ? pixel[3] : 0xFF;
            image.pixels.push_back(alpha << 24 | std::uint32_t{pixel[0]} << 16 |
                                   std::uint32_t{pixel[1]} << 8 | pixel[2]);
        }
    }
    return image;
}

}  // namespace window_testing
