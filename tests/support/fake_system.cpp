/*
 * Keeps time as a counter that sleeps and expired deadlines push forward, so long game times pass
 * in little real time. Waits without a deadline really block, and are listed so that a test can
 * tell when a thread has settled. One mutex guards the scripted state and that list, while the
 * clock and the counters are atomics.
 */
#include "tests/support/fake_system.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace testing_support {

namespace {
// Calendar seconds are counted from an arbitrary epoch that falls on a local midnight.
constexpr std::time_t calendar_epoch = 1'800'000'000;
constexpr std::chrono::milliseconds real_grace{1};
}  // namespace

// The difference is the time since local midnight: at start it is 12 * 3,600,000 = 43,200,000 ms,
// which is noon.
std::int64_t FakeSystem::calendar_ms() {
    if (!calendar_available_) return -1;
    return std::int64_t{calendar_epoch} * 1000 + (now_ms_.load() - day_origin_ms_.load());
}

// The epoch is a local midnight, so the remainder is the second of the day: 90,000 s after it
// gives 3,600, one in the morning.
std::optional<std::int32_t> FakeSystem::local_seconds_of_day(std::time_t when) {
    return static_cast<std::int32_t>((when - calendar_epoch) % 86'400);
}

// Moves the day's origin and leaves the clock alone, so monotonic time and pending deadlines are
// unaffected.
void FakeSystem::set_time_of_day(std::int32_t seconds) {
    day_origin_ms_ = now_ms_.load() - std::int64_t{seconds} * 1000;
}

void FakeSystem::sleep_ms(std::int64_t ms) {
    now_ms_ += ms;
    slept_ms_ += ms;
    std::this_thread::yield();
}

void FakeSystem::yield() { std::this_thread::yield(); }

bool FakeSystem::wait(console::Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) {
    ++waits_;
    std::function<void()> action;
    {
        std::lock_guard guard(lock_);
        action = std::exchange(next_wait_action_, nullptr);
    }
    // Runs with the lock released, since the action may call methods of this class that take it,
    // and std::mutex is not recursive.
    if (action) action();
    if (wakeup.count() != seen) return true;
    if (deadline_ms != console::no_deadline) {
        ++timed_waits_;
        // A moment of real time in which another thread may wake it, as it
        // would during a real wait. It paces the loops of waits too: the
        // fake clock runs fast, but not as fast as a processor can spin.
        if (wakeup.sleep(seen, std::chrono::steady_clock::now() + real_grace)) return true;
        const std::int64_t now = now_ms_.load();
        // Another thread may already have moved the clock past the deadline, and it must not go
        // back. With the clock at 450 and a deadline of 500, both counters gain 50.
        if (deadline_ms > now) {
            now_ms_ += deadline_ms - now;
            slept_ms_ += deadline_ms - now;
        }
        return false;
    }
    ++asleep_;
    const Sleeper sleeper{&wakeup, seen};
    {
        // Listed before sleeping, and the lock is let go again so that other threads can query the
        // list meanwhile.
        std::lock_guard sleepers_guard(lock_);
        sleepers_.push_back(sleeper);
    }
    wakeup.sleep(seen, std::nullopt);
    {
        std::lock_guard sleepers_guard(lock_);
        // Other threads may have added or removed entries during the sleep, so the entry is found
        // by value; equal entries are interchangeable.
        const auto at = std::find_if(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& s) {
            return s.wakeup == sleeper.wakeup && s.seen == sleeper.seen;
        });
        sleepers_.erase(at);
    }
    --asleep_;
    return true;
}

bool FakeSystem::asleep_unwoken(const console::Wakeup& wakeup) {
    std::lock_guard guard(lock_);
    // A woken thread stays listed until it takes the lock again, so the count is compared too:
    // once notified, it no longer matches.
    return std::any_of(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& s) {
        return s.wakeup == &wakeup && s.seen == wakeup.count();
    });
}

console::DialogAnswer FakeSystem::show_dialog(const console::DialogRequest& request,
                                              console::DialogStop) {
    std::lock_guard guard(lock_);
    dialogs_.push_back(request);
    if (answers_.empty())
        return request.buttons == console::DialogButtons::ok ? console::DialogAnswer::ok
                                                             : console::DialogAnswer::yes;
    console::DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

console::KeyboardState FakeSystem::keyboard_state() {
    std::lock_guard guard(lock_);
    return keyboard_;
}

void FakeSystem::set_keyboard_state(const console::KeyboardState& state) {
    std::lock_guard guard(lock_);
    keyboard_ = state;
}

void FakeSystem::on_next_wait(std::function<void()> action) {
    std::lock_guard guard(lock_);
    next_wait_action_ = std::move(action);
}

void FakeSystem::script_answers(std::initializer_list<console::DialogAnswer> answers) {
    std::lock_guard guard(lock_);
    answers_.insert(answers_.end(), answers);
}

std::vector<console::DialogRequest> FakeSystem::dialogs_shown() {
    std::lock_guard guard(lock_);
    return dialogs_;
}

// GameSession::run_program catches this as the normal end of the program thread, but reports
// ProcessExited as a test failure.
void FakeSystem::park_thread() { throw ProgramParked{}; }

void FakeSystem::exit_process(int status) { throw ProcessExited{status}; }

}  // namespace testing_support
