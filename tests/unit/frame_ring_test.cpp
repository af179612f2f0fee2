#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"

namespace console {
void PrintTo(const RowBand& band, std::ostream* out) {
    *out << "rows " << band.top << " to " << band.bottom;
}
}  // namespace console

namespace {

using console::DisplayMode;
using console::FrameSlot;
using console::ModeChange;
using console::RowBand;
using console::ScreenPage;
using testing_support::wait_until;

// A colour whose alpha, red, green and blue all differ, so that a frame with
// its channels in the wrong order cannot pass.
constexpr std::uint32_t test_colour(unsigned index) {
    return 0xE0000000u | (0x10u + index) << 16 | (0x40u + index) << 8 | (0x80u + index);
}

console::Palette test_palette() {
    console::Palette palette{};
    for (unsigned i = 0; i < palette.size(); ++i) palette[i] = test_colour(i % 64);
    return palette;
}

// Plays the builder's side (the frame thread, or the program thread in manual
// mode) and the main thread's, on a page made here so that every pixel and
// palette entry is the test's.
class FrameRingTest : public testing_support::ConsoleTest {
protected:
    FrameRingTest() { show_new_page(640, 480); }

    // The test's thread is the program thread, which looks pages up without
    // the lock.
    ScreenPage& page() { return *console.screen.page(0); }

    // Replaces the visible page, as a screen-mode change does.
    ScreenPage& show_new_page(int width, int height, std::uint8_t bits_per_pixel = 4) {
        console::MutexLock hold(console.screen.page_lock);
        return show_new_page_held(width, height, bits_per_pixel);
    }
    ScreenPage& show_new_page_held(int width, int height, std::uint8_t bits_per_pixel = 4)
        REQUIRES(console.screen.page_lock) {
        auto page = std::make_unique<ScreenPage>();
        page->width = static_cast<std::uint16_t>(width);
        page->height = static_cast<std::uint16_t>(height);
        page->bits_per_pixel = bits_per_pixel;
        page->pixels.assign(static_cast<std::size_t>(width) * height, 0);
        page->palette = std::make_shared<console::Palette>(test_palette());
        console.screen.pages.clear();
        console.screen.pages.push_back(std::move(page));
        console.screen.visible_page = 0;
        console.screen.active_page = 0;
        return *console.screen.pages[0];
    }

    // Sets one pixel and marks its row written, as every writer of the page does.
    void set_pixel(std::size_t index, std::uint8_t colour) {
        page().pixels[index] = colour;
        const int cell_row = static_cast<int>(index / page().width) / console::cell_height + 1;
        page().note_rows_written(cell_row, cell_row);
    }

    // Makes the page differ from every earlier frame.
    void draw(int stroke) {
        set_pixel(static_cast<std::size_t>(stroke) % page().pixels.size(),
                  static_cast<std::uint8_t>(1 + stroke % 15));
    }

    int newest() const { return console.frames.newest; }
    int oldest() const { return console.frames.oldest; }
    FrameSlot& slot(int number) { return console.frames.slots[number]; }
    std::span<const std::uint32_t> frame(int number) {
        FrameSlot& s = slot(number);
        return {s.pixels.get(), static_cast<std::size_t>(s.width) * s.height};
    }
    int buffers_held() const {
        int held = 0;
        for (const FrameSlot& s : console.frames.slots) held += s.pixels != nullptr;
        return held;
    }

    // Sets one pixel at the start of each row given.
    void draw_rows(std::initializer_list<int> rows, std::uint8_t colour) {
        for (int row : rows) set_pixel(static_cast<std::size_t>(row) * page().width, colour);
    }

    // Builds frames until the ring holds `count` of them, none consumed.
    void build_frames(int count) {
        for (int i = 0; i < count; ++i) {
            draw(i);
            console.builder.build_frame();
        }
        ASSERT_EQ(newest(), count);
    }
};

TEST_F(FrameRingTest, FrameHoldsEveryPixelAsBgraWordsOfItsPaletteEntry) {
    struct Case {
        int width;
        int height;
        std::uint8_t bits_per_pixel;
    };
    // The game's screen, sizes that are no multiple of 16 pixels (fifty
    // pixels go 32, 16 and 2 at a time), and a 256-colour page.
    for (const Case& c : {Case{640, 480, 4}, Case{23, 7, 4}, Case{25, 2, 4}, Case{23, 7, 8}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " " << int{c.bits_per_pixel} << " bits");
        ScreenPage& page = show_new_page(c.width, c.height, c.bits_per_pixel);
        const unsigned colours = 1u << c.bits_per_pixel;
        for (std::size_t i = 0; i < page.pixels.size(); ++i)
            page.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / c.width) % colours);
        const std::size_t pixel = 3;
        page.pixels[pixel] = 3;
        (*page.palette)[3] = 0xFF123456u;

        const int before = newest();
        console.builder.build_frame();
        ASSERT_NE(newest(), before);
        const FrameSlot& built = slot(newest());
        EXPECT_EQ(built.width, c.width);
        EXPECT_EQ(built.height, c.height);
        EXPECT_EQ(built.byte_size, c.width * c.height * 4);
        EXPECT_FALSE(built.consumed);
        EXPECT_FALSE(built.drawn);

        std::span<const std::uint32_t> words = frame(newest());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < page.pixels.size(); ++i)
            wrong += words[i] != (*page.palette)[page.pixels[i]];
        EXPECT_EQ(wrong, 0u);

        // In memory each word is blue, green, red, alpha.
        std::uint8_t bytes[4];
        std::memcpy(bytes, &words[pixel], 4);
        EXPECT_EQ(bytes[0], 0x56);
        EXPECT_EQ(bytes[1], 0x34);
        EXPECT_EQ(bytes[2], 0x12);
        EXPECT_EQ(bytes[3], 0xFF);
    }
}

TEST_F(FrameRingTest, FrameShowsTheTextOfTheScreen) {
    {
        console::MutexLock hold(console.screen.page_lock);
        console.screen.pages.clear();
    }
    console::set_screen_mode(12);
    console::set_colors(7, 0);
    console::clear_screen();
    console::print_text("Werewolf at large", true);
    console::locate(30, 60);
    console::print_text("row thirty", false);

    console.builder.build_frame();

    ASSERT_EQ(newest(), 1);
    EXPECT_EQ(slot(1).width, 640);
    EXPECT_EQ(slot(1).height, 480);
    testing_support::ScreenText text = testing_support::read_bgra_screen(frame(1), 640, 480);
    EXPECT_EQ(text.line(1), "Werewolf at large");
    EXPECT_EQ(text.line(30), std::string(59, ' ') + "row thirty");
    EXPECT_EQ(text.at(1, 1).foreground, 7);
}

TEST_F(FrameRingTest, BuildsOnlyWhenThePageOrItsColoursChange) {
    console.builder.build_frame();
    ASSERT_EQ(newest(), 1);

    console.builder.build_frame();
    EXPECT_EQ(newest(), 1) << "an unchanged page";

    // A 16-colour page shows only its first 16 palette entries.
    (*page().palette)[16] = 0xFFFFFFFFu;
    console.builder.build_frame();
    EXPECT_EQ(newest(), 1) << "a palette entry past the page's colours";

    set_pixel(page().pixels.size() - 1, 9);
    console.builder.build_frame();
    ASSERT_EQ(newest(), 2) << "the last pixel";
    EXPECT_EQ(frame(2).back(), test_colour(9));

    (*page().palette)[0] = 0xFF010203u;
    console.builder.build_frame();
    ASSERT_EQ(newest(), 3) << "the colour of the background";
    EXPECT_EQ(frame(3).front(), 0xFF010203u);

    (*page().palette)[15] = 0xFF030201u;
    console.builder.build_frame();
    EXPECT_EQ(newest(), 4) << "the page's last colour";
    // The window sleeps until told: of each new frame, and of nothing else.
    EXPECT_EQ(system.frames_published(), 4);
}

// Each frame names the rows that differ from the one before it, which the
// window has drawn here; a change of colours or size is all of them.
TEST_F(FrameRingTest, FrameCarriesTheRowsThatChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
        RowBand expected;
    };
    const Case cases[] = {
        {"one pixel", [&] { draw_rows({100}, 3); }, {100, 101}},
        {"rows far apart",
         [&] {
             draw_rows({3, 470}, 4);
         },
         {3, 471}},
        {"the first and the last row",
         [&] {
             draw_rows({0, 479}, 5);
         },
         {0, 480}},
        {"the last pixel", [&] { set_pixel(page().pixels.size() - 1, 6); }, {479, 480}},
        {"a colour of the page", [&] { (*page().palette)[2] = 0xFF0A0B0Cu; }, {0, 480}},
        {"another page with the same pixels",
         [&] {
             auto replacement = std::make_unique<ScreenPage>(page());
             console::MutexLock hold(console.screen.page_lock);
             console.screen.pages[0] = std::move(replacement);
         },
         {}},
        {"a page of another size", [&] { show_new_page(640, 400); }, {0, 400}},
    };
    console.builder.build_frame();
    ASSERT_EQ(newest(), 1);
    EXPECT_EQ(slot(1).changed, (RowBand{0, 480})) << "the first frame";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot(newest()).drawn = true;
        const int before = newest();
        c.change();
        console.builder.build_frame();
        ASSERT_NE(newest(), before);
        EXPECT_EQ(slot(newest()).changed, c.expected);
    }
}

// The window shows only the newest frame: rows of frames it skipped are
// still owed, and a frame it has drawn owes none.
TEST_F(FrameRingTest, RowsOfFramesTheWindowSkippedCarryOn) {
    console.builder.build_frame();
    slot(1).drawn = true;

    draw_rows({10}, 1);
    console.builder.build_frame();
    draw_rows({300}, 2);
    console.builder.build_frame();
    ASSERT_EQ(newest(), 3);
    EXPECT_EQ(slot(3).changed, (RowBand{10, 301}));
    draw_rows({5}, 3);
    console.builder.build_frame();
    EXPECT_EQ(slot(4).changed, (RowBand{5, 301}));

    slot(4).drawn = true;
    draw_rows({50}, 4);
    console.builder.build_frame();
    EXPECT_EQ(slot(5).changed, (RowBand{50, 51}));
}

// Buffers come back from frames the window let go, holding their pixels: a
// frame holds itself only in its band. This thread plays the window, taking
// only the band of the newest frame (and letting some frames pile up
// unseen); its copy must be the page after every frame it takes, and every
// band row must be the page's now, not a recycled buffer's.
TEST_F(FrameRingTest, AFrameHoldsThePageInItsBandAndTheWindowNeedsNoOtherRows) {
    constexpr int width = 64, height = 48;
    show_new_page(width, height);
    const auto page_as_words = [&] {
        std::vector<std::uint32_t> words(page().pixels.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = (*page().palette)[page().pixels[i] & 15];
        return words;
    };
    const auto row_of = [&](std::span<const std::uint32_t> words, int row) {
        return words.subspan(static_cast<std::size_t>(row) * width, width);
    };
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(width) * height);
    const auto window_draws = [&] {
        console::mark_older_frames_consumed(console.frames);
        const RowBand rows = slot(newest()).changed;
        for (int row = rows.top; row < rows.bottom; ++row)
            std::ranges::copy(row_of(frame(newest()), row),
                              copy.begin() + std::ptrdiff_t{row} * width);
        slot(newest()).drawn = true;
    };

    console.builder.build_frame();
    window_draws();
    std::mt19937 random(56);
    std::uniform_int_distribution<int> row(0, height - 1), colour(0, 15);
    int stale_rows = 0, seen = 0;
    for (int step = 1; step <= 200; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        for (int i = 1 + step % 3; i > 0; --i)
            set_pixel(static_cast<std::size_t>(row(random)) * width + 5,
                      static_cast<std::uint8_t>(colour(random)));
        if (step % 50 == 0) (*page().palette)[static_cast<std::size_t>(colour(random))] ^= 0xFFu;
        const int before = newest();
        console.builder.build_frame();
        if (newest() == before) continue;

        const std::vector<std::uint32_t> expected = page_as_words();
        const RowBand band = slot(newest()).changed;
        for (int r = 0; r < height; ++r) {
            const bool same = std::ranges::equal(row_of(frame(newest()), r), row_of(expected, r));
            if (r >= band.top && r < band.bottom)
                ASSERT_TRUE(same) << "row " << r << " of the band is not the page's";
            else
                stale_rows += !same;
        }
        if (step % 4 == 0) {
            // The window is busy: this frame's rows are owed to a later one.
            console::mark_older_frames_consumed(console.frames);
            continue;
        }
        window_draws();
        ++seen;
        ASSERT_EQ(copy, expected) << "the window's copy after the frame of rows " << band.top
                                  << " to " << band.bottom;
    }
    EXPECT_GT(seen, 100);
    EXPECT_GT(stale_rows, 0) << "no buffer came back with an older frame outside its band";
}

// A builder changes rows and builds frames as fast as it can while this
// thread plays the window: it keeps its own copy of the picture and takes
// only the changed rows of the newest frame, as the window's texture does.
// The copy must always be the page that frame was built from, however many
// frames were skipped.
TEST_F(FrameRingTest, ChangedRowsKeepACopyWholeAcrossSkippedFrames) {
    constexpr int width = 64, height = 48;
    constexpr int frames_to_check = 2000;
    constexpr int slots = console::FrameRing::slot_count;
    show_new_page(width, height);
    // Per slot, the page its next frame is built from, written before the
    // builder publishes it and while the window has let go of the slot.
    std::vector<std::vector<std::uint32_t>> built_from(slots + 1);
    std::jthread builder([&](const std::stop_token& stop) {
        std::mt19937 random(12);
        std::uniform_int_distribution<int> row(0, height - 1), colour(0, 15), rows(1, 3);
        while (!stop.stop_requested()) {
            {
                std::lock_guard held(console.screen.page_lock);
                for (int i = rows(random); i > 0; --i)
                    set_pixel(static_cast<std::size_t>(row(random)) * width +
                                  static_cast<std::size_t>(colour(random)),
                              static_cast<std::uint8_t>(colour(random)));
                if (colour(random) == 0)
                    (*page().palette)[static_cast<std::size_t>(colour(random))] ^= 0x00FFFFFFu;
            }
            const int next = newest() % slots + 1;
            if (slot(next).pixels && !slot(next).consumed) continue;  // the window may read it
            std::vector<std::uint32_t>& picture = built_from[static_cast<std::size_t>(next)];
            picture.resize(page().pixels.size());
            for (std::size_t i = 0; i < picture.size(); ++i)
                picture[i] = (*page().palette)[page().pixels[i] & 15];
            console.builder.build_frame();
        }
    });

    std::vector<std::uint32_t> copy(static_cast<std::size_t>(width) * height);
    int checked = 0, skipped = 0, wrong = 0, last = 0;
    std::mt19937 pace(34);
    while (checked < frames_to_check) {
        // As the window does: the frames before the newest are let go first,
        // so the one it then takes keeps its buffer while it is read.
        console::mark_older_frames_consumed(console.frames);
        const int now = newest();
        if (now == 0 || slot(now).drawn) continue;
        if (last != 0 && now != last % slots + 1) ++skipped;
        const RowBand rows = last == 0 ? RowBand{0, height} : slot(now).changed;
        std::span<const std::uint32_t> shown = frame(now);
        const std::ptrdiff_t first = std::ptrdiff_t{rows.top} * width;
        const std::ptrdiff_t end = std::ptrdiff_t{rows.bottom} * width;
        std::copy(shown.begin() + first, shown.begin() + end, copy.begin() + first);
        slot(now).drawn = true;
        wrong += copy != built_from[static_cast<std::size_t>(now)];
        last = now;
        ++checked;
        // Now and then the window is slow, so that frames pile up behind it.
        if (pace() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    builder.request_stop();
    builder.join();

    EXPECT_EQ(wrong, 0);
    EXPECT_GT(skipped, 0) << "the window never skipped a frame";
}

TEST_F(FrameRingTest, EveryPassHandsOverToManualPresentation) {
    console.life.display_mode = DisplayMode::switching;
    console.builder.build_frame();
    EXPECT_EQ(console.life.display_mode, DisplayMode::manual);

    // Also when nothing changed and no frame was built.
    console.life.display_mode = DisplayMode::switching;
    console.builder.build_frame();
    EXPECT_EQ(newest(), 1);
    EXPECT_EQ(console.life.display_mode, DisplayMode::manual);

    console.life.display_mode = DisplayMode::automatic;
    console.builder.build_frame();
    EXPECT_EQ(console.life.display_mode, DisplayMode::automatic);
}

TEST_F(FrameRingTest, MainThreadMarksOlderFramesConsumed) {
    console::mark_older_frames_consumed(console.frames);  // no frame yet: nothing to mark
    build_frames(3);
    console::mark_older_frames_consumed(console.frames);
    EXPECT_TRUE(slot(1).consumed);
    EXPECT_TRUE(slot(2).consumed);
    EXPECT_FALSE(slot(3).consumed) << "the frame being shown";
}

TEST_F(FrameRingTest, ReusesTheBufferOfAConsumedFrameOfTheSameSize) {
    build_frames(2);
    const std::uint32_t* first_buffer = slot(1).pixels.get();
    console::mark_older_frames_consumed(console.frames);

    draw(100);
    console.builder.build_frame();

    ASSERT_EQ(newest(), 3);
    EXPECT_EQ(slot(3).pixels.get(), first_buffer);
    EXPECT_EQ(slot(1).pixels, nullptr);
    EXPECT_EQ(oldest(), 2);
    EXPECT_EQ(frame(3)[100], test_colour(1 + 100 % 15));

    // An unconsumed frame keeps its buffer.
    draw(101);
    console.builder.build_frame();
    ASSERT_EQ(newest(), 4);
    EXPECT_EQ(oldest(), 2);
    EXPECT_NE(slot(2).pixels, nullptr);
    EXPECT_EQ(buffers_held(), 3);
}

TEST_F(FrameRingTest, ANewSizeGetsANewBufferAndTheNewestFourKeepTheirs) {
    build_frames(5);
    console::mark_older_frames_consumed(console.frames);  // frames 1 to 4

    // The text page of the start-up screen is smaller, so no buffer fits.
    show_new_page(640, 400);
    console.builder.build_frame();

    ASSERT_EQ(newest(), 6);
    EXPECT_EQ(slot(6).byte_size, 640 * 400 * 4);
    EXPECT_EQ(slot(1).pixels, nullptr) << "consumed and older than the newest four";
    for (int kept = 2; kept <= 5; ++kept) EXPECT_NE(slot(kept).pixels, nullptr) << kept;
    EXPECT_EQ(oldest(), 2);
    EXPECT_EQ(buffers_held(), 5);
}

TEST_F(FrameRingTest, FullRingBuildsNothingUntilFramesAreConsumed) {
    show_new_page(64, 48);  // 64 frames of the full screen only take longer
    build_frames(64);
    EXPECT_EQ(oldest(), 1);
    EXPECT_EQ(buffers_held(), 64);

    draw(1000);
    console.life.display_mode = DisplayMode::switching;
    console.builder.build_frame();
    EXPECT_EQ(newest(), 64);
    EXPECT_EQ(buffers_held(), 64);
    EXPECT_EQ(console.life.display_mode, DisplayMode::switching)
        << "the hand-over waits for a frame";

    // The main thread catches up: the ring wraps from slot 64 to slot 1.
    console::mark_older_frames_consumed(console.frames);
    console.builder.build_frame();
    ASSERT_EQ(newest(), 1);
    EXPECT_EQ(console.life.display_mode, DisplayMode::manual);
    EXPECT_EQ(frame(1)[1000], test_colour(1 + 1000 % 15));
    // 1 to 60 freed, 61 (of the newest four) reused, 62 to 64 and 1 held.
    EXPECT_EQ(oldest(), 62);
    EXPECT_EQ(buffers_held(), 4);
    EXPECT_EQ(slot(61).pixels, nullptr);

    draw(1001);
    console.builder.build_frame();
    EXPECT_EQ(newest(), 2);
}

// The ring's bookkeeping broken: a debug build stops at the fault, a release
// build ends the process with the failure status and says why.
TEST_F(FrameRingTest, ABufferInTheFreeSlotIsAFault) {
    build_frames(2);
    slot(3).pixels = std::make_unique<std::uint32_t[]>(4);
    draw(7);
#ifdef NDEBUG
    testing::internal::CaptureStderr();
    try {
        console.builder.build_frame();
        FAIL() << "the process went on";
    } catch (const testing_support::ProcessExited& exited) {
        EXPECT_EQ(exited.status, console::exit_failed);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "console: the frame ring lost track of a buffer\n");
#else
    EXPECT_DEATH(console.builder.build_frame(), "the frame ring lost track of a buffer");
#endif
}

TEST_F(FrameRingTest, ModeChangeRequestPausesTheBuilderUntilIdleAgain) {
    console.builder.build_frame();
    ASSERT_EQ(newest(), 1);
    draw(5);

    console.screen.mode_change_state = ModeChange::requested;
    console.builder.build_frame();
    EXPECT_EQ(console.screen.mode_change_state, ModeChange::builder_paused);
    EXPECT_EQ(newest(), 1) << "no frame while a mode change is under way";

    console.builder.build_frame();
    EXPECT_EQ(console.screen.mode_change_state, ModeChange::builder_paused);
    EXPECT_EQ(newest(), 1);

    // The page comes back as it was in the last frame, and still makes a
    // frame: after a mode change the window must be given the new page.
    page().pixels[5] = 0;
    console.screen.mode_change_state = ModeChange::idle;
    console.builder.build_frame();
    EXPECT_EQ(newest(), 2);
}

TEST_F(FrameRingTest, AnotherPageObjectMakesAFrameEvenWithTheSameContents) {
    // Manual presentation skips the hand-shake; the builder still notices.
    console.builder.build_frame();
    ASSERT_EQ(newest(), 1);
    auto replacement = std::make_unique<ScreenPage>(page());
    {
        console::MutexLock hold(console.screen.page_lock);
        console.screen.pages[0] = std::move(replacement);
    }
    console.builder.build_frame();
    EXPECT_EQ(newest(), 2);
}

// The builder compares only the rows the page's writers marked: whatever
// the program does to the screen must still reach the frame. Played through
// the console's own operations, for a window (which keeps a copy from each
// frame's changed rows) and for a terminal (which takes each frame's cells).
TEST_F(FrameRingTest, EveryKindOfChangeReachesTheFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a glyph in the middle", [] { console::locate(15, 40), console::print_text("x", false); }},
        {"a glyph in the last cell",
         [] { console::locate(30, 80), console::print_text("z", false); }},
        {"a line that scrolls the screen",
         [] { console::locate(29, 1), console::print_text("scrolled", true); }},
        {"a colour for the next glyph",
         [] { console::set_colors(14, 1), console::print_text("y", false); }},
        {"a clear", [] { console::clear_screen(); }},
        {"the snapshot copied back", [] { console::copy_screen_page(1, 0); }},
        {"a glyph after the snapshot", [] { console::print_text("after", false); }},
        {"the snapshot copied back over it", [] { console::copy_screen_page(1, 0); }},
        {"a mode change", [] { console::set_screen_mode(0); }},
        {"text on the new page", [] { console::print_text("text mode", true); }},
        {"the game's mode again", [] { console::set_screen_mode(12); }},
        {"text once more", [] { console::print_text("again", true); }},
    };
    const console::FrontEnd front_ends[] = {{}, {.cells_only = true}, {.with_cells = true}};
    for (const console::FrontEnd front_end : front_ends) {
        const bool cells_only = front_end.cells_only;
        SCOPED_TRACE(cells_only ? "cells" : front_end.with_cells ? "pixels and cells" : "pixels");
        {
            console::MutexLock hold(console.screen.page_lock);
            console.screen.pages.clear();
        }
        console.builder.serve(front_end);
        console::set_screen_mode(12);
        console::set_colors(7, 0);
        console::clear_screen();
        for (int row = 1; row <= 40; ++row) console::print_text("row of text", true);
        console::copy_screen_page(0, 1);

        std::vector<std::uint32_t> copy;
        const auto window_draws = [&] {
            console::mark_older_frames_consumed(console.frames);
            FrameSlot& shown = slot(newest());
            if (copy.size() != static_cast<std::size_t>(shown.width) * shown.height)
                copy.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
            const std::ptrdiff_t first = std::ptrdiff_t{shown.changed.top} * shown.width;
            const std::ptrdiff_t end = std::ptrdiff_t{shown.changed.bottom} * shown.width;
            std::copy(shown.pixels.get() + first, shown.pixels.get() + end, copy.begin() + first);
            shown.drawn = true;
        };
        console.builder.build_frame();
        if (!cells_only) window_draws();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.change();
            console.builder.build_frame();
            const ScreenPage& shown = page();
            if (cells_only || front_end.with_cells) {
                EXPECT_EQ(slot(newest()).cells, shown.cells);
                EXPECT_EQ(slot(newest()).rows * slot(newest()).columns,
                          static_cast<int>(shown.cells.size()));
            }
            if (cells_only) continue;
            window_draws();
            std::vector<std::uint32_t> expected(shown.pixels.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = (*shown.palette)[shown.pixels[i] & 15];
            EXPECT_EQ(copy, expected);
        }
    }
}

// A front end that shows cells (the text terminal) hears of each screen
// whose cells changed, and of nothing else: a pixel alone it cannot show.
// Each such frame carries the page's cells and no pixels.
TEST_F(FrameRingTest, CellsOnlyBuilderPublishesScreensWhoseCellsOrReadingPlaceChanged) {
    page().cells.assign(static_cast<std::size_t>(page().rows()) * page().columns(), {});
    console.builder.serve({.cells_only = true});
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 1) << "the first screen";

    console.builder.build_frame();
    draw(7);
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 1) << "an unchanged screen, then a pixel with no cell";

    page().cell(30, 80).code = 'A';
    page().note_rows_written(30, 30);
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 2) << "a character";
    const FrameSlot& with_letter = slot(newest());
    ASSERT_EQ(with_letter.rows, 30);
    ASSERT_EQ(with_letter.columns, 80);
    EXPECT_EQ(with_letter.cells.back().code, 'A');
    EXPECT_EQ(with_letter.pixels, nullptr);
    page().cell(1, 1).background = 4;
    page().note_rows_written(1, 1);
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 3) << "a colour";
    EXPECT_EQ(slot(newest()).cells.front().background, 4);
    page().reading = {22, 7};
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 4) << "the place read on, where a terminal's cursor goes";
    EXPECT_EQ(slot(newest()).cursor, (console::CellPosition{22, 7}));
    EXPECT_EQ(slot(newest()).cells.front().background, 4);

    auto replacement = std::make_unique<ScreenPage>(page());
    {
        console::MutexLock hold(console.screen.page_lock);
        console.screen.pages[0] = std::move(replacement);
    }
    console.builder.build_frame();
    EXPECT_EQ(system.frames_published(), 5) << "another page with the same cells";
    EXPECT_EQ(buffers_held(), 0) << "no frames of pixels";
}

// A canvas takes red, green, blue and alpha bytes in that order; GL takes
// blue first. Only the byte order differs.
TEST_F(FrameRingTest, FramesComeInTheFrontEndsPixelFormat) {
    set_pixel(page().pixels.size() - 1, 9);
    console.builder.build_frame();
    const std::uint32_t bgra = frame(newest()).back();
    ASSERT_EQ(bgra, test_colour(9));

    console.builder.serve({.pixels = console::PixelFormat::rgba});
    set_pixel(page().pixels.size() - 1, 8);
    set_pixel(0, 9);
    console.builder.build_frame();
    std::uint8_t bytes[4];
    std::memcpy(bytes, &frame(newest()).front(), sizeof bytes);
    const std::uint32_t colour = test_colour(9);
    EXPECT_EQ(bytes[0], (colour >> 16) & 0xFF) << "red";
    EXPECT_EQ(bytes[1], (colour >> 8) & 0xFF) << "green";
    EXPECT_EQ(bytes[2], colour & 0xFF) << "blue";
    EXPECT_EQ(bytes[3], colour >> 24) << "alpha";
}

// The program thread changes the screen mode again and again while a builder
// runs. Before it replaces a page it paints it in a colour found nowhere else:
// a builder that touched the page while told to stay off would show it.
TEST_F(FrameRingTest, BuilderStaysOffThePageDuringModeChanges) {
    constexpr std::uint32_t poison = 0xFF00FF00u;
    constexpr int mode_changes = 200;
    std::atomic<int> poisoned_frames{0};
    std::atomic<int> frames_seen{0};

    std::jthread builder([&](std::stop_token stop) {
        int last = 0;
        while (!stop.stop_requested()) {
            console.builder.build_frame();
            console::mark_older_frames_consumed(console.frames);
            const int now = newest();
            if (now == last) continue;
            last = now;
            ++frames_seen;
            for (std::uint32_t word : frame(now)) {
                if (word == poison) {
                    ++poisoned_frames;
                    break;
                }
            }
        }
    });

    for (int change = 0; change < mode_changes; ++change) {
        ModeChange expected = ModeChange::idle;
        ASSERT_TRUE(console.screen.mode_change_state.compare_exchange_strong(
            expected, ModeChange::requested));
        ASSERT_TRUE(wait_until(
            [&] { return console.screen.mode_change_state == ModeChange::builder_paused; }));
        ScreenPage& old = page();
        std::fill(old.pixels.begin(), old.pixels.end(), std::uint8_t{5});
        (*old.palette)[5] = poison;
        std::this_thread::yield();
        {
            console::MutexLock held(console.screen.page_lock);
            show_new_page_held(64, change % 2 ? 48 : 40);
            draw(change);
        }
        console.screen.mode_change_state = ModeChange::idle;
        const int height = change % 2 ? 48 : 40;
        ASSERT_TRUE(wait_until([&] { return slot(newest()).height == height; }))
            << "no frame of the new page";
    }
    builder.request_stop();
    builder.join();

    EXPECT_EQ(poisoned_frames, 0);
    EXPECT_GE(frames_seen, mode_changes);
}

}  // namespace
