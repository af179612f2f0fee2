#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/posix/posix_system.h"
#include "console/wakeup.h"
#include "tests/support/fake_system.h"
#include "tests/support/wait_until.h"

namespace {

using testing_support::wait_until;

// The Unix waits alone, with no front end behind them.
class PosixWaits : public console::PosixSystem {
public:
    console::DialogAnswer show_dialog(const console::DialogRequest&, console::DialogStop) override {
        return console::DialogAnswer::abandoned;
    }
    console::KeyboardState keyboard_state() override { return {}; }
    void frame_published() override {}
    void attach(console::Console&) override {}
};

// The game's wait on its real clock. No figure bounds how long it takes:
// only what ends it.
TEST(PosixWait, EndsWhenTheCountMovesOrTheDeadlinePasses) {
    PosixWaits system;
    console::Wakeup wakeup;
    const std::uint64_t seen = wakeup.count();
    EXPECT_FALSE(system.wait(wakeup, seen, system.monotonic_ms() - 1)) << "a deadline passed";
    EXPECT_FALSE(system.wait(wakeup, seen, system.monotonic_ms() + 2));
    wakeup.notify();
    EXPECT_TRUE(system.wait(wakeup, seen, console::no_deadline)) << "notified before the wait";
}

// A notify from another thread ends a wait without a deadline, however the
// two threads interleave: the count is read before the look.
TEST(PosixWait, ANotifyFromAnotherThreadIsNeverLost) {
    PosixWaits system;
    console::Wakeup wakeup;
    std::atomic<int> flag{0};
    constexpr int rounds = 2000;
    std::thread waiter([&] {
        for (int round = 1; round <= rounds; ++round) {
            for (;;) {
                const std::uint64_t seen = wakeup.count();
                if (flag.load() >= round) break;
                system.wait(wakeup, seen, console::no_deadline);
            }
        }
    });
    for (int round = 1; round <= rounds; ++round) {
        flag = round;
        wakeup.notify();
        if (round % 100 == 0) std::this_thread::yield();
    }
    waiter.join();  // a lost notify would hang here
    EXPECT_EQ(flag.load(), rounds);
}

// The fake: a wait that nothing wakes moves the clock to its deadline; one
// that something wakes leaves it; one without a deadline sleeps until a
// notify.
TEST(FakeWait, MovesTheClockOnlyWhenNothingWakesIt) {
    testing_support::FakeSystem system;
    console::Wakeup wakeup;
    const std::int64_t start = system.monotonic_ms();
    EXPECT_FALSE(system.wait(wakeup, wakeup.count(), start + 40));
    EXPECT_EQ(system.monotonic_ms(), start + 40);
    EXPECT_FALSE(system.wait(wakeup, wakeup.count(), start)) << "a deadline already past";
    EXPECT_EQ(system.monotonic_ms(), start + 40);

    system.on_next_wait([&] { wakeup.notify(); });
    EXPECT_TRUE(system.wait(wakeup, wakeup.count(), start + 1000));
    EXPECT_EQ(system.monotonic_ms(), start + 40);

    std::atomic<bool> woken{false};
    std::thread waiter([&] { woken = system.wait(wakeup, wakeup.count(), console::no_deadline); });
    ASSERT_TRUE(wait_until([&] { return system.threads_asleep() == 1; }));
    EXPECT_FALSE(woken);
    wakeup.notify();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(system.monotonic_ms(), start + 40);
    EXPECT_EQ(system.waits(), 4);
}

}  // namespace
