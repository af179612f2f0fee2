#include "console/frame_ring.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "console/lifecycle.h"
#include "console/system.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define CONSOLE_FRAME_SHUFFLE 1
#endif

namespace console {

namespace {

// A palette entry 0xAARRGGBB stored as a little-endian word is already the
// B, G, R, A byte order that GL draws; a canvas wants red and blue swapped.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t red_blue_swapped(std::uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

// The main thread may still be drawing the newest frame or one just before
// it, so those slots keep their buffers.
constexpr int protected_slots = 4;

constexpr int slot_after(int slot) { return slot % FrameRing::slot_count + 1; }

bool among_newest(int slot, int newest) {
    return (newest - slot + FrameRing::slot_count) % FrameRing::slot_count < protected_slots;
}

// A screen-mode change waits for the builder to step aside before it frees
// the pages; the copy in the shadow then belongs to a page that is going.

void free_consumed_slots(FrameRing& ring) {
    int oldest = ring.oldest;
    if (oldest == 0) return;
    const int newest = ring.newest;
    while (ring.slots[oldest].consumed && !among_newest(oldest, newest)) {
        ring.slots[oldest].pixels.reset();
        oldest = slot_after(oldest);
    }
    ring.oldest = oldest;
}

bool ring_full(const FrameRing& ring) {
    return ring.oldest != 0 && slot_after(ring.newest) == ring.oldest;
}

// What the builder needs to know of the page it has just copied.
struct TakenPage {
    int width = 0;
    int height = 0;
    std::size_t colour_count = 0;
    RowBand changed;  // against the shadow's previous copy
};

// Every cell row, for a page the shadow does not hold: its marks tell
// nothing of the shadow's copy.
constexpr std::uint64_t all_rows = ~std::uint64_t{0};

// The pixel rows, within the given cell rows (bit r-1 for row r), in which
// two pictures of the same size differ.
RowBand changed_rows(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                     std::uint64_t cell_rows) {
    const auto same = [&](int row) {
        const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        return std::memcmp(before + start, after + start, static_cast<std::size_t>(width)) == 0;
    };
    RowBand changed;
    for (; cell_rows != 0; cell_rows &= cell_rows - 1) {
        const int top = std::countr_zero(cell_rows) * cell_height;
        if (top >= height) break;
        const int bottom = std::min(top + cell_height, height);
        for (int row = top; row < bottom; ++row)
            if (!same(row)) changed = band_union(changed, {row, row + 1});
    }
    return changed;
}

// The page's marks, which the builder takes: the rows written since it last
// took this page. A page taller than the marks reach is compared whole.
std::uint64_t take_unbuilt_rows(ScreenPage& page) {
    const std::uint64_t rows = page.unbuilt_rows;
    page.unbuilt_rows = 0;
    return page.height <= 64 * cell_height ? rows : all_rows;
}

// Copies the visible page and its palette into the shadow unless they are
// what the shadow already holds. The writers hold the page lock while they
// draw, so the copy is one moment of the page; they also mark the rows they
// wrote, and only those are compared with the shadow's copy of the same
// page. Nothing when there is no page or nothing new to build.
std::optional<TakenPage> take_changed_page(TextScreen& screen, FrameShadow& shadow,
                                           bool with_cells) {
    MutexLock guard(screen.page_lock);
    ScreenPage* page = screen.visible();
    if (page == nullptr || !page->palette) return std::nullopt;
    const std::uint64_t marked = take_unbuilt_rows(*page);
    const std::size_t pixel_count = std::size_t{page->width} * page->height;
    const std::size_t colour_count =
        page->bits_per_pixel >= 8 ? shadow.palette.size() : std::size_t{1} << page->bits_per_pixel;
    const std::size_t palette_bytes = colour_count * sizeof(std::uint32_t);
    const std::uint8_t* pixels = page->pixels.data();
    const std::uint32_t* colours = page->palette->data();
    // A new colour may change any row.
    RowBand changed{0, page->height};
    if (shadow.pixels.size() != pixel_count) {
        shadow.pixels.resize(pixel_count);
    } else if (shadow.shadow_valid &&
               std::memcmp(shadow.palette.data(), colours, palette_bytes) == 0) {
        changed = changed_rows(shadow.pixels.data(), pixels, page->width, page->height,
                               shadow.page == page ? marked : all_rows);
        if (changed.empty() && shadow.page == page) return std::nullopt;
    }
    const std::size_t first = static_cast<std::size_t>(changed.top) * page->width;
    const std::size_t end = static_cast<std::size_t>(changed.bottom) * page->width;
    std::memcpy(shadow.pixels.data() + first, pixels + first, end - first);
    std::memcpy(shadow.palette.data(), colours, palette_bytes);
    // A few kilobytes, and only for a frame that is built: no marks needed.
    if (with_cells) {
        shadow.cells = page->cells;
        shadow.rows = page->rows();
        shadow.columns = page->columns();
    }
    shadow.page = page;
    return TakenPage{page->width, page->height, colour_count, changed};
}

// The same for a front end that shows cells: true when the visible page's
// cells, or the place read on, are not those of the shadow's copy, which
// then takes them. Only the
// marked rows of the page the shadow holds are compared.
bool take_changed_cells(TextScreen& screen, FrameShadow& shadow) {
    MutexLock guard(screen.page_lock);
    ScreenPage* page = screen.visible();
    if (page == nullptr) return false;
    std::uint64_t marked = take_unbuilt_rows(*page);
    // The place read on may move without a cell changing (an empty text
    // printed elsewhere).
    const bool cursor_moved = shadow.cursor != page->reading;
    shadow.cursor = page->reading;
    if (shadow.shadow_valid && shadow.page == page && shadow.cells.size() == page->cells.size()) {
        const auto columns = static_cast<std::ptrdiff_t>(page->columns());
        bool changed = cursor_moved;
        for (; marked != 0; marked &= marked - 1) {
            const int row = std::countr_zero(marked);
            if (row >= page->rows()) break;
            const auto from = page->cells.begin() + row * columns;
            const auto to = shadow.cells.begin() + row * columns;
            if (std::equal(from, from + columns, to)) continue;
            std::copy(from, from + columns, to);
            changed = true;
        }
        return changed;
    }
    shadow.cells = page->cells;
    shadow.rows = page->rows();
    shadow.columns = page->columns();
    shadow.page = page;
    return true;
}

#ifdef CONSOLE_FRAME_SHUFFLE
constexpr std::size_t sixteen_colours = 16;

// The sixteen colours split into one 16-byte table per byte of a window
// colour (blue, green, red, alpha), for the byte shuffles to look up.
struct ChannelTables {
    alignas(16) std::uint8_t channels[4][sixteen_colours];
};

ChannelTables channel_tables(const std::uint32_t* colours) {
    ChannelTables tables;
    for (std::size_t i = 0; i < sixteen_colours; ++i)
        for (int channel = 0; channel < 4; ++channel)
            tables.channels[channel][i] = static_cast<std::uint8_t>(colours[i] >> (8 * channel));
    return tables;
}

// Sixteen pixels at a time: each colour channel is a 16-byte table looked up
// with one byte shuffle, and the four channels are interleaved into words.
__attribute__((target("ssse3"))) void convert_sixteen_colours_ssse3(const std::uint8_t* in,
                                                                    const std::uint32_t* colours,
                                                                    std::uint32_t* out,
                                                                    std::size_t count) {
    const ChannelTables tables = channel_tables(colours);
    const auto table = [&](int channel) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(tables.channels[channel]));
    };
    const __m128i blue = table(0), green = table(1), red = table(2), alpha = table(3);
    const __m128i index_mask = _mm_set1_epi8(static_cast<char>(sixteen_colours - 1));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i index =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), index_mask);
        const __m128i b = _mm_shuffle_epi8(blue, index);
        const __m128i g = _mm_shuffle_epi8(green, index);
        const __m128i r = _mm_shuffle_epi8(red, index);
        const __m128i a = _mm_shuffle_epi8(alpha, index);
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i ra_low = _mm_unpacklo_epi8(r, a), ra_high = _mm_unpackhi_epi8(r, a);
        auto* words = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(words, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(words + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(words + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(words + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
    for (; i < count; ++i) out[i] = colours[in[i] & (sixteen_colours - 1)];
}

// The same, thirty-two pixels at a time. The shuffles and interleaves work
// within each 128-bit half, so the halves of the four results are put back
// in pixel order before they are stored.
__attribute__((target("avx2"))) void convert_sixteen_colours_avx2(const std::uint8_t* in,
                                                                  const std::uint32_t* colours,
                                                                  std::uint32_t* out,
                                                                  std::size_t count) {
    const ChannelTables tables = channel_tables(colours);
    // Both halves hold the whole table: each half looks up its own pixels.
    __m256i broadcast[4];
    for (int channel = 0; channel < 4; ++channel)
        broadcast[channel] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(tables.channels[channel])));
    const __m256i blue = broadcast[0], green = broadcast[1], red = broadcast[2],
                  alpha = broadcast[3];
    const __m256i index_mask = _mm256_set1_epi8(static_cast<char>(sixteen_colours - 1));
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i index = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), index_mask);
        const __m256i b = _mm256_shuffle_epi8(blue, index);
        const __m256i g = _mm256_shuffle_epi8(green, index);
        const __m256i r = _mm256_shuffle_epi8(red, index);
        const __m256i a = _mm256_shuffle_epi8(alpha, index);
        // Each half: pixels 0-7 and 16-23 in the low results, 8-15 and 24-31
        // in the high ones.
        const __m256i bg_low = _mm256_unpacklo_epi8(b, g), bg_high = _mm256_unpackhi_epi8(b, g);
        const __m256i ra_low = _mm256_unpacklo_epi8(r, a), ra_high = _mm256_unpackhi_epi8(r, a);
        const __m256i words_0 = _mm256_unpacklo_epi16(bg_low, ra_low);    // 0-3, 16-19
        const __m256i words_1 = _mm256_unpackhi_epi16(bg_low, ra_low);    // 4-7, 20-23
        const __m256i words_2 = _mm256_unpacklo_epi16(bg_high, ra_high);  // 8-11, 24-27
        const __m256i words_3 = _mm256_unpackhi_epi16(bg_high, ra_high);  // 12-15, 28-31
        auto* words = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(words, _mm256_permute2x128_si256(words_0, words_1, 0x20));
        _mm256_storeu_si256(words + 1, _mm256_permute2x128_si256(words_2, words_3, 0x20));
        _mm256_storeu_si256(words + 2, _mm256_permute2x128_si256(words_0, words_1, 0x31));
        _mm256_storeu_si256(words + 3, _mm256_permute2x128_si256(words_2, words_3, 0x31));
    }
    convert_sixteen_colours_ssse3(in + i, colours, out + i, count - i);
}

// Asked when the first frame's pixels are converted, and only then: the
// compiler's own check runs at every start, in a constructor, and each of
// its dozen CPUID instructions traps to the host of a virtual machine (3 µs
// apiece measured), a tenth of a millisecond on the way to a terminal's
// first screen, which converts no pixels.
bool has_ssse3() {
    static const bool supported = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSSE3) != 0;
    }();
    return supported;
}

bool has_avx2() {
    static const bool supported = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
            return false;
        // The system must save the vector registers' upper halves too.
        unsigned saved = 0, high = 0;
        __asm__("xgetbv" : "=a"(saved), "=d"(high) : "c"(0));
        constexpr unsigned vector_state = 0x6;
        if ((saved & vector_state) != vector_state) return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
    }();
    return supported;
}
#endif

// Writes the shadow's pixels in `rows` as window colours into the same rows
// of the frame. A pixel selects one of the page's colours only, as the page
// masks every value it draws.
void convert(const FrameShadow& shadow, std::size_t colour_count, int width, RowBand rows,
             PixelFormat format, std::uint32_t* frame) {
    if (rows.empty()) return;
    const std::size_t first = static_cast<std::size_t>(rows.top) * static_cast<std::size_t>(width);
    const std::size_t count =
        static_cast<std::size_t>(rows.bottom - rows.top) * static_cast<std::size_t>(width);
    const std::uint8_t* in = shadow.pixels.data() + first;
    Palette swapped;
    const std::uint32_t* colours = shadow.palette.data();
    if (format == PixelFormat::rgba) {
        for (std::size_t i = 0; i < colour_count; ++i)
            swapped[i] = red_blue_swapped(shadow.palette[i]);
        colours = swapped.data();
    }
    std::uint32_t* out = frame + first;
#ifdef CONSOLE_FRAME_SHUFFLE
    if (colour_count == sixteen_colours && has_avx2()) {
        convert_sixteen_colours_avx2(in, colours, out, count);
        return;
    }
    if (colour_count == sixteen_colours && has_ssse3()) {
        convert_sixteen_colours_ssse3(in, colours, out, count);
        return;
    }
#endif
    const std::size_t index_mask = colour_count - 1;
    for (std::size_t i = 0; i < count; ++i) out[i] = colours[in[i] & index_mask];
}

// A buffer of the right size from the oldest consumed slot, or a new one.
std::unique_ptr<std::uint32_t[]> frame_buffer(FrameRing& ring, std::int32_t byte_size) {
    const int oldest = ring.oldest;
    if (oldest != 0 && oldest != ring.newest) {
        FrameSlot& old = ring.slots[oldest];
        if (old.consumed && old.byte_size == byte_size) {
            ring.oldest = slot_after(oldest);
            return std::move(old.pixels);
        }
    }
    return std::unique_ptr<std::uint32_t[]>(
        new (std::nothrow) std::uint32_t[static_cast<std::size_t>(byte_size) / 4]);
}

}  // namespace

// A screen-mode change waits for the builder to step aside before it frees
// the pages; the copy in the shadow then belongs to a page that is going.
void FrameBuilder::answer_mode_change() {
    ModeChange expected = ModeChange::requested;
    if (!screen_.mode_change_state.compare_exchange_strong(expected, ModeChange::builder_paused))
        return;
    shadow_.shadow_valid = false;
    life_.program_wakeup.notify();
    system_.yield();
}

// Returns false only when the ring is full: then the frame waits, and so
// does a hand-over to manual presentation.
// A cells-only frame takes the next slot for the page's cells. The slots
// hold no buffers then, and the newest four are never written, so the front
// end may read the newest at its leisure.
bool FrameBuilder::build_cells_from_visible_page() {
    FrameRing& ring = ring_;
    if (!take_changed_cells(screen_, shadow_)) return true;
    shadow_.shadow_valid = true;
    const int next = slot_after(ring.newest);
    FrameSlot& slot = ring.slots[next];
    slot.cells = shadow_.cells;
    slot.rows = shadow_.rows;
    slot.columns = shadow_.columns;
    slot.cursor = shadow_.cursor;
    slot.consumed = false;
    slot.drawn = false;
    ring.newest.store(next, std::memory_order_release);
    system_.frame_published();
    return true;
}

bool FrameBuilder::build_from_visible_page() {
    if (front_end_.cells_only) return build_cells_from_visible_page();
    FrameRing& ring = ring_;
    free_consumed_slots(ring);
    if (ring_full(ring)) return false;
    const std::optional<TakenPage> page =
        take_changed_page(screen_, shadow_, front_end_.with_cells);
    if (!page) return true;

    // The newest frame keeps its slot until this one is out, and its drawn
    // flag says whether the window has taken its rows yet: if not, they are
    // still owed and this frame carries them on.
    RowBand changed = page->changed;
    const int previous = ring.newest;
    if (previous != 0) {
        const FrameSlot& last = ring.slots[previous];
        if (last.width != page->width || last.height != page->height)
            changed = RowBand{0, page->height};
        else if (!last.drawn)
            changed = band_union(changed, last.changed);
    }

    const int next = slot_after(previous);
    FrameSlot& slot = ring.slots[next];
    if (slot.pixels) {
        // A fault of the ring's bookkeeping, which a debug build stops at;
        // a release build ends with the failure status rather than leak.
        assert(!"the frame ring lost track of a buffer");
        std::fputs("console: the frame ring lost track of a buffer\n", stderr);
        system_.exit_process(exit_failed);
    }
    slot.width = page->width;
    slot.height = page->height;
    slot.changed = changed;
    slot.byte_size = static_cast<std::int32_t>(sizeof(std::uint32_t)) * page->width * page->height;
    slot.consumed = false;
    slot.drawn = false;
    slot.pixels = frame_buffer(ring, slot.byte_size);
    if (!slot.pixels) {
        // No memory for a frame now: keep showing the last one and try again
        // on the next pass.
        shadow_.shadow_valid = false;
        return true;
    }
    // Rows outside the band are the window's already: a recycled buffer
    // keeps an older frame there, which nobody reads.
    convert(shadow_, page->colour_count, page->width, changed, front_end_.pixels,
            slot.pixels.get());
    if (front_end_.with_cells) {
        slot.cells = shadow_.cells;
        slot.rows = shadow_.rows;
        slot.columns = shadow_.columns;
    }
    shadow_.shadow_valid = true;
    ring.newest.store(next, std::memory_order_release);
    if (ring.oldest == 0) ring.oldest = next;
    system_.frame_published();
    return true;
}

void FrameBuilder::build_frame() {
    answer_mode_change();
    if (screen_.mode_change_state == ModeChange::idle && !build_from_visible_page()) return;
    answer_mode_change();
    DisplayMode expected = DisplayMode::switching;
    if (life_.display_mode.compare_exchange_strong(expected, DisplayMode::manual))
        life_.program_wakeup.notify();
}

RowBand band_union(RowBand a, RowBand b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

void mark_older_frames_consumed(FrameRing& ring) {
    const int oldest = ring.oldest;
    if (oldest == 0) return;
    const int newest = ring.newest.load(std::memory_order_acquire);
    for (int slot = oldest; slot != newest; slot = slot_after(slot))
        ring.slots[slot].consumed = true;
}

void FrameBuilder::present_screen() {
    if (life_.display_mode == DisplayMode::manual) {
        build_frame();
        return;
    }
    life_.display_mode = DisplayMode::switching;
    life_.frame_wakeup.notify();
    // The frame thread builds the frame with which it hands over, and says so.
    for (;;) {
        const std::uint64_t seen = life_.program_wakeup.count();
        if (life_.display_mode == DisplayMode::manual) return;
        if (life_.exiting) park_program(life_, system_);
        system_.wait(life_.program_wakeup, seen, no_deadline);
    }
}

void FrameBuilder::auto_present() { present_automatically(life_); }

}  // namespace console
