#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "console/system.h"

namespace testing_support {

// Thrown by the fake where the real system would end a thread or the process,
// so that a test harness can unwind to its own frame and look at the result.
struct ProgramParked {};
struct ProcessExited {
    int status;
};

// A system whose clock moves only when the game sleeps or the test says so,
// whose dialogs are answered from a script, and whose keyboard state is set
// by the test. Safe to use from several threads.
class FakeSystem : public console::System {
public:
    std::int64_t monotonic_ms() override { return now_ms_.load(); }
    std::int64_t calendar_ms() override;
    std::optional<std::int32_t> local_seconds_of_day(std::time_t when) override;
    void sleep_ms(std::int64_t ms) override;
    void yield() override;
    // Returns at once when the count has moved. Otherwise a wait with a
    // deadline gives other threads a millisecond of real time to move it;
    // then nothing woke it, and the clock moves on to the deadline, counted
    // as slept. A wait without one sleeps until the test (or another thread)
    // notifies the wake-up.
    bool wait(console::Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) override;
    console::DialogAnswer show_dialog(const console::DialogRequest& request,
                                      console::DialogStop stop) override;
    console::KeyboardState keyboard_state() override;
    void attach(console::Console&) override {}
    void thread_started(console::ConsoleThread) override {}
    void frame_published() override { ++frames_published_; }
    [[noreturn]] void park_thread() override;
    [[noreturn]] void exit_process(int status) override;

    // The test's side.
    void advance_ms(std::int64_t ms) { now_ms_ += ms; }
    // The local time of day, in seconds, at the fake clock's current reading.
    void set_time_of_day(std::int32_t seconds);
    void set_calendar_available(bool available) { calendar_available_ = available; }
    void set_keyboard_state(const console::KeyboardState& state);
    // Answers for the next dialogs, in order; once used up, Yes (or OK).
    void script_answers(std::initializer_list<console::DialogAnswer> answers);
    std::vector<console::DialogRequest> dialogs_shown();
    std::int64_t total_slept_ms() const { return slept_ms_.load(); }
    // Runs `action` once, on the waiting thread, as the next wait begins and
    // before it looks at the count: what the action notifies happened during
    // that wait.
    void on_next_wait(std::function<void()> action);
    // Waits begun so far, those of them with a deadline, and those asleep
    // now (without a deadline).
    long waits() const { return waits_.load(); }
    long timed_waits() const { return timed_waits_.load(); }
    int threads_asleep() const { return asleep_.load(); }
    // A thread sleeps on `wakeup` without a deadline, and nothing has
    // notified it since that thread looked at what it waits for: it stays
    // asleep until something happens.
    bool asleep_unwoken(const console::Wakeup& wakeup);
    int frames_published() const { return frames_published_.load(); }

private:
    std::atomic<std::int64_t> now_ms_{5'000'000};
    std::atomic<std::int64_t> slept_ms_{0};
    std::atomic<int> frames_published_{0};
    std::atomic<long> waits_{0};
    std::atomic<long> timed_waits_{0};
    std::atomic<int> asleep_{0};
    std::atomic<std::int64_t> day_origin_ms_{5'000'000 - 12 * 3'600'000};  // noon at start
    std::atomic<bool> calendar_available_{true};
    std::mutex lock_;
    console::KeyboardState keyboard_;
    std::deque<console::DialogAnswer> answers_;
    std::function<void()> next_wait_action_;
    std::vector<console::DialogRequest> dialogs_;
    struct Sleeper {
        const console::Wakeup* wakeup;
        std::uint64_t seen;
    };
    std::vector<Sleeper> sleepers_;
};

}  // namespace testing_support
