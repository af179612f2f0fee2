#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <span>
#include <thread>

#include "console/console.h"
#include "console/frame_thread.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"

namespace {

using console::DisplayMode;
using testing_support::wait_until;

// The frame thread on a real thread against the fake system: a wait with a
// deadline moves the fake clock to it at once, a wait without one sleeps
// until something wakes it. The test plays the program thread and the main
// thread.
class FrameThreadTest : public testing_support::ConsoleTest {
protected:
    std::atomic<bool> ended{false};
    std::atomic<int> exit_status{-1};
    std::thread frame_thread;

    ~FrameThreadTest() override {
        if (!frame_thread.joinable()) return;
        // However the test went, the thread ends through its stop sequence.
        console.life.program_parked = true;
        console::request_close(console.life);
        frame_thread.join();
    }

    void start_frame_thread() {
        frame_thread = std::thread([this] {
            try {
                console::run_frame_thread(console.frame_thread_parts());
            } catch (const testing_support::ProcessExited& exited) {
                exit_status = exited.status;
            }
            ended = true;
        });
    }

    void show_screen(std::string_view text) {
        console::set_screen_mode(12);
        console::set_colors(7, 0);
        console::clear_screen();
        console::print_text(text, true);
    }

    int newest() const { return console.frames.newest; }

    std::string newest_frame_line(int row) {
        const console::FrameSlot& slot = console.frames.slots[newest()];
        std::span<const std::uint32_t> words(slot.pixels.get(),
                                             static_cast<std::size_t>(slot.width) * slot.height);
        return testing_support::read_bgra_screen(words, slot.width, slot.height).line(row);
    }

    // Waits until the frame thread, woken once more, has gone back to sleep
    // with nothing to do: asleep without a deadline.
    bool frame_thread_idle() {
        const long start = system.waits();
        console.life.frame_wakeup.notify();
        return wait_until([&] { return system.waits() > start && system.threads_asleep() == 1; });
    }

    // Plays the program thread reaching its safe point once the stop began.
    void park_program_thread() {
        try {
            console::park_program(console.life, console.system);
        } catch (const testing_support::ProgramParked&) {
        }
    }
};

TEST_F(FrameThreadTest, PresentScreenTakesOverFromTheFrameThreadAndAutoPresentGivesBack) {
    show_screen("ONE");
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0; })) << "no automatic frame";

    // The first call waits for the frame thread's next build.
    console::present_screen();
    EXPECT_EQ(console.life.display_mode, DisplayMode::manual);

    // Later calls build on the calling thread at once.
    console::print_text("TWO", true);
    const int before = newest();
    console::present_screen();
    ASSERT_NE(newest(), before);
    EXPECT_EQ(newest_frame_line(2), "TWO");

    // In manual mode the frame thread leaves the page alone, even woken.
    console::print_text("THREE", true);
    const int manual_frame = newest();
    ASSERT_TRUE(frame_thread_idle());
    EXPECT_EQ(newest(), manual_frame);

    console::auto_present();
    EXPECT_EQ(console.life.display_mode, DisplayMode::automatic);
    ASSERT_TRUE(wait_until([&] { return newest() != manual_frame; }));
    EXPECT_EQ(newest_frame_line(3), "THREE");
}

TEST_F(FrameThreadTest, PresentScreenParksWhenTheProgramIsStopping) {
    show_screen("ONE");
    console.life.exiting = true;
    EXPECT_THROW(console::present_screen(), testing_support::ProgramParked);
    EXPECT_TRUE(console.life.program_parked);
}

// A program thread that repaints the whole page in one colour after another
// under the page lock, and a main thread that takes each newest frame: every
// frame must show one colour (one moment of the page), and frames come at
// most every 34 ms (30 a second).
TEST_F(FrameThreadTest, FramesShowOneMomentOfThePageOnEverySecondPass) {
    show_screen("");
    std::jthread program([this](std::stop_token stop) {
        std::uint8_t colour = 1;
        while (!stop.stop_requested()) {
            {
                // Half a page, a pause, the other half: a builder that
                // ignored the lock would often catch the page in between.
                console::MutexLock held(console.screen.page_lock);
                std::vector<std::uint8_t>& pixels = console.screen.visible()->pixels;
                const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
                std::fill(pixels.begin(), middle, colour);
                std::this_thread::yield();
                std::fill(middle, pixels.end(), colour);
                console.screen.visible()->note_rows_written(1, console.screen.visible()->rows());
            }
            console::note_page_changed(console.life);
            colour = static_cast<std::uint8_t>(colour % 15 + 1);
            std::this_thread::yield();
        }
    });
    start_frame_thread();

    int frames = 0;
    int torn_frames = 0;
    int seen = 0;
    while (system.total_slept_ms() < 34 * 50) {
        console::mark_older_frames_consumed(console.frames);
        const int now = newest();
        if (now == seen) {
            std::this_thread::yield();
            continue;
        }
        frames += (now - seen + console::FrameRing::slot_count) % console::FrameRing::slot_count;
        seen = now;
        const console::FrameSlot& slot = console.frames.slots[now];
        std::span<const std::uint32_t> words(slot.pixels.get(),
                                             static_cast<std::size_t>(slot.width) * slot.height);
        if (std::ranges::any_of(words, [&](std::uint32_t word) { return word != words[0]; }))
            ++torn_frames;
    }
    program.request_stop();

    EXPECT_EQ(torn_frames, 0);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, system.total_slept_ms() / 34 + 1);
}

// Nothing changes, nothing runs: after the frame of a page the thread sleeps
// without a deadline, and the next change wakes it for one frame.
TEST_F(FrameThreadTest, SleepsUntilThePageChanges) {
    show_screen("ONE");
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    const int first = newest();
    const std::int64_t slept = system.total_slept_ms();
    ASSERT_TRUE(frame_thread_idle());
    EXPECT_EQ(newest(), first) << "a wake-up without a change built a frame";

    console::print_text("TWO", true);  // wakes it
    ASSERT_TRUE(wait_until([&] { return newest() != first && system.threads_asleep() == 1; }));
    EXPECT_EQ(newest_frame_line(2), "TWO");
    // The first frame came at once, the second no sooner than 34 ms after it.
    EXPECT_EQ(system.total_slept_ms(), slept + 34);
}

// A change noted just before the program thread took presentation over can
// leave page_changed set with nothing built of it; handing presentation back
// must still wake the frame thread for the page as it stands.
TEST_F(FrameThreadTest, HandingBackShowsThePageWhateverWasNotedBefore) {
    show_screen("ONE");
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    const int first = newest();
    console.life.display_mode = DisplayMode::manual;
    console.life.page_changed = true;
    console::print_text("TWO", true);
    console::auto_present();
    ASSERT_TRUE(wait_until([&] { return newest() != first; }));
    EXPECT_EQ(newest_frame_line(2), "TWO");
}

// The program replaces the start-up screen at once; the first frame waits
// for that, so that the window's first picture is the program's page, at
// the size the window keeps. Here the program's first statements run as
// the frame thread first waits.
TEST_F(FrameThreadTest, FirstFrameIsTheProgramsFirstPage) {
    system.on_next_wait([&] { show_screen("FIRST"); });
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    EXPECT_EQ(newest(), 1) << "one frame, no start-up screen's before it";
    EXPECT_EQ(console.frames.slots[newest()].height, 480);
    EXPECT_EQ(newest_frame_line(1), "FIRST");
    EXPECT_LT(system.total_slept_ms(), 100);
}

// A frame waits a moment for the rest of a burst of changes, unless the
// program has gone to sleep until a key: then the page stands still.
TEST_F(FrameThreadTest, APageLeftForAKeyIsFramedWithoutWaitingForTheBurst) {
    show_screen("ONE");
    console::note_page_settled(console.life);
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    EXPECT_EQ(newest_frame_line(1), "ONE");
    EXPECT_EQ(system.total_slept_ms(), 0);

    system.advance_ms(100);  // past the shortest gap between frames
    const int first = newest();
    console::print_text("TWO", true);
    ASSERT_TRUE(wait_until([&] { return newest() != first && system.threads_asleep() == 1; }));
    EXPECT_EQ(newest_frame_line(2), "TWO");
    EXPECT_EQ(system.total_slept_ms(), 4) << "a burst in progress is given 4 ms";
}

// Nobody takes the frames (the window does not draw): the ring fills up,
// and the frame owed is looked at again a frame later, not in a spin.
TEST_F(FrameThreadTest, AFullRingIsLookedAtAgainAFrameLater) {
    show_screen("");
    start_frame_thread();
    const auto ring_full = [&] {
        const int oldest = console.frames.oldest;
        return oldest != 0 && newest() % console::FrameRing::slot_count + 1 == oldest;
    };
    for (int frame = 0; frame < console::FrameRing::slot_count && !ring_full(); ++frame) {
        const int before = newest();
        console::print_text("X", false);
        ASSERT_TRUE(wait_until([&] { return newest() != before; }));
    }
    ASSERT_TRUE(ring_full());
    const std::int64_t slept = system.total_slept_ms();
    const long waits = system.waits();
    console::print_text("Y", false);
    ASSERT_TRUE(wait_until([&] { return system.total_slept_ms() >= slept + 10 * 34; }));
    EXPECT_LE(system.waits() - waits, 12) << "one look a frame";
}

// A program that leaves the start-up screen standing gets its frame half a
// second in.
TEST_F(FrameThreadTest, StartUpScreenLeftStandingIsShownLate) {
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    EXPECT_EQ(console.frames.slots[newest()].height, 400);
    EXPECT_EQ(system.total_slept_ms(), 500);
}

// A screen-mode change wakes the frame thread, which steps aside for it and
// then shows the new mode's page.
TEST_F(FrameThreadTest, AnswersAScreenModeChangeAndShowsTheNewPage) {
    console.life.frame_building_enabled = true;
    start_frame_thread();
    ASSERT_TRUE(wait_until([&] { return newest() != 0 && system.threads_asleep() == 1; }));
    ASSERT_EQ(console.frames.slots[newest()].height, 400);
    console::set_screen_mode(12);
    console::print_text("NEW MODE", true);
    ASSERT_TRUE(wait_until([&] {
        return console.frames.slots[newest()].height == 480 && system.threads_asleep() == 1;
    }));
    EXPECT_EQ(newest_frame_line(1), "NEW MODE");
}

// A stop request and the window's close both end in the stop sequence: it
// tells the program thread to park, waits for it, then exits with status 0.
class StopSequenceTest
    : public FrameThreadTest,
      public ::testing::WithParamInterface<std::atomic<bool> console::Lifecycle::*> {};

TEST_P(StopSequenceTest, WaitsForTheProgramThreadThenExitsOrderly) {
    start_frame_thread();
    console.life.*GetParam() = true;
    console.life.frame_wakeup.notify();
    ASSERT_TRUE(wait_until([&] { return console.life.exiting && console.life.attention; }));

    // Asleep until the program thread parks.
    ASSERT_TRUE(wait_until([&] { return system.threads_asleep() == 1; }));
    EXPECT_FALSE(ended) << "the process ended under the program thread";

    park_program_thread();
    ASSERT_TRUE(wait_until([&] { return ended.load(); }));
    EXPECT_EQ(exit_status, console::exit_orderly);
}

// The player stopped the game at an error report: the run failed, and the
// exit status must say so.
TEST_F(FrameThreadTest, AStopAtAnErrorReportExitsWithTheFailureStatus) {
    start_frame_thread();
    console.life.stopped_by_error = true;
    console::request_stop(console.life);
    park_program_thread();
    ASSERT_TRUE(wait_until([&] { return ended.load(); }));
    EXPECT_EQ(exit_status, console::exit_failed);
}

INSTANTIATE_TEST_SUITE_P(Requests, StopSequenceTest,
                         ::testing::Values(&console::Lifecycle::stop_requested,
                                           &console::Lifecycle::close_requested),
                         [](const auto& request) {
                             return request.param == &console::Lifecycle::stop_requested
                                        ? "StopRequested"
                                        : "CloseRequested";
                         });

}  // namespace
