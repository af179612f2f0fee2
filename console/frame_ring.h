#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/text_screen.h"

namespace console {

// The byte order of a frame's pixels in memory: B, G, R, A for GL, R, G,
// B, A for a browser's canvas.
enum class PixelFormat { bgra, rgba };

// What a front end takes from the frame builder.
struct FrontEnd {
    PixelFormat pixels = PixelFormat::bgra;
    // A terminal shows cells: frames then carry the page's cells and no pixels.
    bool cells_only = false;
    // A browser's page keeps the screen's text beside the canvas: frames
    // then carry the page's cells too.
    bool with_cells = false;
};

// A band of whole pixel rows, from `top` up to, not including, `bottom`;
// empty when they are equal.
struct RowBand {
    std::int32_t top = 0;
    std::int32_t bottom = 0;

    bool empty() const { return top >= bottom; }
    bool operator==(const RowBand&) const = default;
};

// The smallest band holding both.
RowBand band_union(RowBand a, RowBand b);

// A frame's buffer holds this frame only in the rows of `changed`: the
// builder converts no others, and a reused buffer keeps an older frame's
// pixels in the rest. The rest of this frame is the frame the window had
// drawn last when this one was built, which the window's copy already holds.
// A reader that never marks frames drawn (no window) gets whole frames: each
// band then reaches back to the first frame, which is the whole height.
struct FrameSlot {
    // In the front end's pixel format, top row first; none when free.
    std::unique_ptr<std::uint32_t[]> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t byte_size = 0;
    // The rows that may differ from the last frame the window had drawn when
    // this one was built: only these need to reach the window's copy, and
    // only these hold this frame. Frames the window skipped add theirs, as
    // it shows only the newest.
    RowBand changed;
    // A cells-only frame: the page's cells, row by row, instead of pixels,
    // and where the player reads on (the page's `reading`), where a terminal
    // leaves its cursor. A frame with cells beside its pixels carries the
    // whole page's cells, and no place read on.
    std::vector<Cell> cells;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    CellPosition cursor;
    std::atomic<bool> consumed{false};  // main thread: a newer frame exists
    std::atomic<bool> drawn{false};     // main thread: shown in the window
};

// Frames pass from the builder (frame thread, or the program thread in manual
// mode) to the main thread without a lock: the builder fills a free slot and
// then publishes it through `newest`; the main thread draws `newest` and marks
// older slots consumed; only the builder frees or reuses buffers, and never
// those of the newest four slots.
struct FrameRing {
    static constexpr int slot_count = 64;
    std::array<FrameSlot, slot_count + 1> slots;  // numbered 1 to 64; 0 unused
    std::atomic<int> newest{0};                   // last finished frame; 0 until the first
    std::atomic<int> oldest{0};                   // oldest slot holding a buffer; 0 until the first
};

// The page as of the last built frame; touched only by whoever builds.
struct FrameShadow {
    std::vector<std::uint8_t> pixels;
    Palette palette{};
    std::vector<Cell> cells;  // instead of the pixels, or beside them
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    CellPosition cursor;
    const ScreenPage* page = nullptr;  // the page the copy was taken from
    bool shadow_valid = false;
};

struct Lifecycle;
class System;

// Builds frames of the visible page into the ring: the frame thread while
// presentation is automatic, the program thread through present_screen while
// it is manual. The lifecycle's display mode says which; the system is told
// of every new frame.
class FrameBuilder {
public:
    FrameBuilder(TextScreen& screen, FrameRing& ring, Lifecycle& life, System& system)
        : screen_(screen), ring_(ring), life_(life), system_(system) {}

    void build_frame();
    // Program thread: builds a frame now, taking presentation over from the
    // frame thread first if need be.
    void present_screen();
    // Program thread: hands presentation back to the frame thread.
    void auto_present();
    // A screen-mode change waits for the builder to step aside.
    bool mode_change_asked() const {
        return screen_.mode_change_state.load() == ModeChange::requested;
    }
    // Start-up, before the frame thread runs: what the front end shows.
    void serve(FrontEnd front_end) { front_end_ = front_end; }

private:
    void answer_mode_change();
    bool build_from_visible_page();
    bool build_cells_from_visible_page();

    TextScreen& screen_;
    FrameRing& ring_;
    Lifecycle& life_;
    System& system_;
    FrameShadow shadow_;
    FrontEnd front_end_;
};

// Main thread: marks every slot from `oldest` up to, not including, `newest` consumed.
void mark_older_frames_consumed(FrameRing& ring);

}  // namespace console
