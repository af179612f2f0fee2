#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/key_table.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;  // only for the deadlines of waits on real threads
namespace key = console::key;

// poll_key's texts carry NUL bytes, so they are spelled with explicit lengths.
std::string text(const char* bytes, std::size_t length) { return {bytes, length}; }

class KeyQueueTest : public testing_support::ConsoleTest {
protected:
    void tap(std::int32_t code) {
        console.keys.key_pressed(code);
        console.keys.key_released(code);
    }

    static std::vector<std::int32_t> take_events() {
        std::vector<std::int32_t> events;
        while (const std::int32_t code = console::next_key_event()) events.push_back(code);
        return events;
    }

    static std::vector<std::string> take_characters() {
        std::vector<std::string> characters;
        for (std::string entry = console::poll_key(); !entry.empty(); entry = console::poll_key())
            characters.push_back(entry);
        return characters;
    }
};

TEST_F(KeyQueueTest, EmptyQueueGivesNothing) {
    EXPECT_EQ(console::next_key_event(), 0);
    EXPECT_EQ(console::poll_key(), "");
}

TEST_F(KeyQueueTest, LetterGivesPressReleaseAndOneEntryPerRepeat) {
    console.keys.key_pressed('a');
    EXPECT_TRUE(console.keys.key_held('a'));
    console.keys.key_pressed('a');  // the system's auto-repeat
    console.keys.key_released('a');
    EXPECT_FALSE(console.keys.key_held('a'));

    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{'a', 'a', -'a'}));
    EXPECT_EQ(take_characters(), (std::vector<std::string>{"a", "a"}));
}

TEST_F(KeyQueueTest, ModifierKeysQueueEventsButNoCharacters) {
    for (const std::int32_t code : {key::shift_left, key::ctrl_right, key::alt_left}) tap(code);
    EXPECT_EQ(take_events(),
              (std::vector<std::int32_t>{key::shift_left, -key::shift_left, key::ctrl_right,
                                         -key::ctrl_right, key::alt_left, -key::alt_left}));
    EXPECT_EQ(console::poll_key(), "");
}

TEST_F(KeyQueueTest, FullEventRingDropsItsOldestCodes) {
    struct Case {
        int codes_added;
        std::int32_t first_kept;
    };
    for (const Case c : {Case{8191, 1}, Case{8192, 2}, Case{8200, 10}}) {
        SCOPED_TRACE(c.codes_added);
        for (std::int32_t code = 1; code <= c.codes_added; ++code) console.keys.key_released(code);
        const std::vector<std::int32_t> events = take_events();
        ASSERT_EQ(events.size(), 8191u);
        EXPECT_EQ(events.front(), -c.first_kept);
        EXPECT_EQ(events.back(), -c.codes_added);
        EXPECT_TRUE(std::adjacent_find(events.begin(), events.end(),
                                       [](std::int32_t a, std::int32_t b) { return b != a - 1; }) ==
                    events.end());
    }
}

TEST_F(KeyQueueTest, FullCharacterRingRefusesNewEntries) {
    const std::string typed = "abcdefghijklmnop";  // sixteen keys
    for (const char c : typed) tap(c);
    std::vector<std::string> expected;
    for (const char c : typed.substr(0, 15)) expected.emplace_back(1, c);
    EXPECT_EQ(take_characters(), expected);
    EXPECT_EQ(take_events().size(), 32u);  // every press and release still counts as an event
}

TEST_F(KeyQueueTest, PauseHoldsUntilTheNextKeyWhichIsUsedUp) {
    console.life.attention = false;
    tap(key::pause);
    EXPECT_TRUE(console.life.paused);
    EXPECT_TRUE(console.life.attention);

    console.keys.key_pressed('x');
    EXPECT_FALSE(console.life.paused);
    console.keys.key_released('x');
    tap('y');

    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{-key::pause, -'x', 'y', -'y'}));
    EXPECT_EQ(take_characters(), (std::vector<std::string>{"y"}));
}

TEST_F(KeyQueueTest, CtrlWithNumLockIsPause) {
    console.keys.key_pressed(key::ctrl_left);
    console.keys.key_pressed(key::num_lock);
    EXPECT_TRUE(console.life.paused);
    EXPECT_TRUE(console.life.attention);
    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{key::ctrl_left}));
}

TEST_F(KeyQueueTest, CtrlBreakRequestsTheStopAndQueuesOnlyItsRelease) {
    tap(key::ctrl_break);
    EXPECT_TRUE(console.life.stop_requested);
    EXPECT_FALSE(console.life.paused);
    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{-key::ctrl_break}));
    EXPECT_EQ(console::poll_key(), "");
}

TEST_F(KeyQueueTest, AltEnterIsNotQueuedButItsReleaseIs) {
    console.keys.key_pressed(key::alt_right);
    tap(key::enter);
    console.keys.key_released(key::alt_right);
    EXPECT_EQ(take_events(),
              (std::vector<std::int32_t>{key::alt_right, -key::enter, -key::alt_right}));
    EXPECT_EQ(console::poll_key(), "");
}

TEST_F(KeyQueueTest, CharacterEntriesFollowTheHeldModifier) {
    struct Case {
        std::vector<std::int32_t> held;
        std::int32_t code;
        std::string expected;
    };
    const std::vector<std::int32_t> none, shift{key::shift_left}, ctrl{key::ctrl_left},
        alt{key::alt_right}, ctrl_shift{key::ctrl_right, key::shift_right},
        alt_ctrl{key::alt_left, key::ctrl_left}, alt_shift{key::alt_left, key::shift_left};
    const Case cases[] = {
        {none, 'a', "a"},
        {shift, 'A', "A"},
        {ctrl, 'a', "\x01"},
        {ctrl_shift, 'A', "\x01"},
        {ctrl, 'z', "\x1a"},
        {alt, 'a', text("\0\x1e", 2)},
        {alt_ctrl, 'a', text("\0\x1e", 2)},
        {alt, 'M', text("\0\x32", 2)},
        {alt, '1', text("\0\x78", 2)},
        {alt_shift, '!', text("\0\x78", 2)},
        {alt, '=', text("\0\x83", 2)},
        {ctrl, '1', ""},
        {ctrl, '2', text("\0\x03", 2)},
        {ctrl, '@', text("\0\x03", 2)},
        {ctrl, '6', "\x1e"},
        {ctrl, '-', "\x1f"},
        {ctrl, '[', "\x1b"},
        {ctrl, '\\', "\x1c"},
        {ctrl, ']', "\x1d"},
        {ctrl, ';', ""},
        {alt, '/', ""},
        {shift, '?', "?"},
        {none, ' ', " "},
        {ctrl, ' ', " "},
        {alt, ' ', ""},
        {none, key::backspace, "\b"},
        {ctrl, key::backspace, "\x7f"},
        {alt, key::backspace, text("\0\x0e", 2)},
        {none, key::tab, "\t"},
        {shift, key::tab, text("\0\x0f", 2)},
        {ctrl, key::tab, text("\0\x94", 2)},
        {alt, key::tab, ""},
        {ctrl, key::enter, "\n"},
        {shift, key::escape, "\x1b"},
        {alt, key::escape, ""},
        {none, key::f1, text("\0\x3b", 2)},
        {shift, key::f1, text("\0\x54", 2)},
        {ctrl, key::f1, text("\0\x5e", 2)},
        {alt, key::f1, text("\0\x68", 2)},
        {alt, key::f10, text("\0\x71", 2)},
        {shift, key::f12, text("\0\x88", 2)},
        {none, key::up, text("\0H", 2)},
        {shift, key::up, text("\0H", 2)},
        {ctrl, key::up, text("\0\x8d", 2)},
        {alt, key::up, text("\0\x98", 2)},
        {ctrl, key::left, text("\0\x73", 2)},
        {none, key::page_down, text("\0\x51", 2)},
        {none, key::del, text("\0\x53", 2)},
        {ctrl, key::del, text("\0\x93", 2)},
        {none, 0x9000, text("\0\x90", 2)},  // an extended code of no key in the table
        {none, key::character_zero, text("\0", 1)},
        {alt, 200, "\xc8"},  // a character no key types: its own code, whatever is held
        {none, key::caps_lock, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " with " << c.held.size() << " modifiers");
        for (const std::int32_t modifier : c.held) console.keys.key_pressed(modifier);
        tap(c.code);
        for (const std::int32_t modifier : c.held) console.keys.key_released(modifier);
        EXPECT_EQ(console::poll_key(), c.expected);
        EXPECT_EQ(console::poll_key(), "");
        take_events();
    }
}

TEST(KeyTable, EveryPrintableCharacterHasAKeyAndTypesItself) {
    for (std::int32_t c = 32; c <= 126; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NE(console::key_scan_code(c), 0);
        for (const auto column : {console::ModifierColumn::none, console::ModifierColumn::shift}) {
            const auto entry = console::character_entry(c, column);
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(entry->character, c);
            EXPECT_EQ(entry->scan_code, console::key_scan_code(c));
        }
    }
    // Both characters of a key share its scan code.
    EXPECT_EQ(console::key_scan_code('a'), 30);
    EXPECT_EQ(console::key_scan_code('A'), 30);
    EXPECT_EQ(console::key_scan_code('{'), console::key_scan_code('['));
    EXPECT_EQ(console::key_scan_code(127), 0);
    EXPECT_EQ(console::key_scan_code(7), 0);
}

TEST_F(KeyQueueTest, ReleaseWithTheOtherCharacterOfTheKeyLetsGoOfIt) {
    // Shift let go before the letter: 'A' goes down and 'a' comes up.
    console.keys.key_pressed(key::shift_left);
    console.keys.key_pressed('A');
    console.keys.key_released(key::shift_left);
    console.keys.key_released('a');
    EXPECT_FALSE(console.keys.key_held('A'));
    EXPECT_FALSE(console.keys.key_held('a'));
    // A release of a key that is not down leaves nothing behind either.
    console.keys.key_released(key::alt_left);
    EXPECT_FALSE(console.keys.key_held(key::alt_left));
    console::MutexLock hold(console.keys.lock);
    EXPECT_TRUE(console.keys.held_keys.empty());
}

TEST(KeyCodeForCharacter, MapsWhatTheWindowReports) {
    struct Case {
        int c;
        bool ctrl, shift;
        std::int32_t expected;
    };
    const Case cases[] = {
        {'a', false, false, 'a'},
        {'A', false, true, 'A'},
        {1, true, false, 'a'},
        {1, true, true, 'A'},
        {26, true, false, 'z'},
        {26, true, true, 'Z'},
        {8, true, false, 'h'},
        {10, true, false, 13},
        {10, false, false, 10},
        {13, true, false, 'm'},
        {27, true, false, 27},
        {1, false, false, 1},
        {127, false, false, key::del},
        {127, true, false, key::del},
        {0, false, false, key::character_zero},
        {0, true, true, key::character_zero},
        {200, true, false, 200},
        {'5', true, false, '5'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << " ctrl " << c.ctrl << " shift " << c.shift);
        EXPECT_EQ(console::key_code_for_character(c.c, c.ctrl, c.shift), c.expected);
    }
}

// wait_for_key on a thread of its own; a key press frees it if a test fails.
class WaitingThread {
public:
    explicit WaitingThread(console::KeyQueue& keys)
        : keys_(keys), thread_([this] {
              console::wait_for_key();
              ended_ = true;
          }) {}
    ~WaitingThread() {
        if (!ended_) keys_.key_pressed(key::escape);
        thread_.join();
    }
    bool ends_within(std::chrono::milliseconds deadline) const {
        return testing_support::wait_until([this] { return ended_.load(); }, deadline);
    }
    bool ended() const { return ended_; }

private:
    console::KeyQueue& keys_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

TEST_F(KeyQueueTest, WaitForKeyWaitsForANewPressAndTakesNothing) {
    tap('a');  // already waiting before the call
    {
        WaitingThread waiting(console.keys);
        // Asleep until something wakes it, with no deadline: no polling.
        ASSERT_TRUE(testing_support::wait_until([&] { return system.threads_asleep() == 1; }));
        EXPECT_FALSE(waiting.ended());
        console.keys.key_released('a');             // a release is no press
        console.keys.key_pressed(key::shift_left);  // any press counts, a modifier too
        EXPECT_TRUE(waiting.ends_within(10s));
    }
    EXPECT_EQ(system.total_slept_ms(), 0);
    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{'a', -'a', -'a', key::shift_left}));
    EXPECT_EQ(take_characters(), (std::vector<std::string>{"a"}));
}

// The pause key holds wait_for_key at its statement check; the key that
// ends the pause is used up, and the next press ends the wait.
TEST_F(KeyQueueTest, WaitForKeyHoldsThroughAPause) {
    WaitingThread waiting(console.keys);
    ASSERT_TRUE(testing_support::wait_until([&] { return system.threads_asleep() == 1; }));
    const long waits_before = system.waits();
    console.keys.key_pressed(key::pause);
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return system.waits() > waits_before && system.threads_asleep() == 1; }));
    EXPECT_FALSE(waiting.ended());
    console.keys.key_pressed('x');  // ends the pause, used up
    EXPECT_FALSE(console.life.paused);
    console.keys.key_pressed('y');
    EXPECT_TRUE(waiting.ends_within(10s));
    EXPECT_EQ(system.total_slept_ms(), 0);
}

TEST_F(KeyQueueTest, PendingErrorMakesTheKeyReadersReturnAtOnce) {
    tap('a');
    console::raise_error(console::error_illegal_function_call);
    ASSERT_TRUE(console.error.pending());
    EXPECT_EQ(console::poll_key(), "");
    {
        WaitingThread waiting(console.keys);
        EXPECT_TRUE(waiting.ends_within(10s));
    }
    EXPECT_EQ(system.total_slept_ms(), 0);
    EXPECT_EQ(console::next_key_event(), 'a');  // key events are still read
    console.error.error_number = 0;
    EXPECT_EQ(console::poll_key(), "a");  // the entry was left where it was
}

TEST_F(KeyQueueTest, StopParksTheProgramThreadInsideWaitForKey) {
    console.life.exiting = true;
    EXPECT_THROW(console::wait_for_key(), testing_support::ProgramParked);
}

// The main thread's role: thousands of keys while the program thread reads
// both rings. The producer keeps within the character ring's fifteen
// entries, as a typist does; nothing may be lost, doubled or reordered.
TEST_F(KeyQueueTest, ProducerThreadAndReaderLoseNothing) {
    constexpr int presses = 3000;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto code_of = [&](int i) {
        return static_cast<std::int32_t>(letters[static_cast<std::size_t>(i) % letters.size()]);
    };
    std::atomic<int> characters_read{0};
    std::thread producer([&] {
        for (int i = 0; i < presses; ++i) {
            for (int read = characters_read; i - read >= 15; read = characters_read)
                characters_read.wait(read);
            console.keys.key_pressed(code_of(i));
            console.keys.key_released(code_of(i));
        }
    });
    std::vector<std::int32_t> events;
    std::string characters;
    const auto give_up = Clock::now() + 30s;
    while ((events.size() < 2 * presses || characters.size() < presses) && Clock::now() < give_up) {
        while (const std::int32_t code = console::next_key_event()) events.push_back(code);
        const std::string entry = console::poll_key();
        if (!entry.empty()) {
            characters += entry;
            characters_read = static_cast<int>(characters.size());
            characters_read.notify_one();
        }
    }
    producer.join();

    ASSERT_EQ(events.size(), 2u * presses);
    ASSERT_EQ(characters.size(), static_cast<std::size_t>(presses));
    for (int i = 0; i < presses; ++i) {
        ASSERT_EQ(events[2 * static_cast<std::size_t>(i)], code_of(i)) << i;
        ASSERT_EQ(events[2 * static_cast<std::size_t>(i) + 1], -code_of(i)) << i;
        ASSERT_EQ(characters[static_cast<std::size_t>(i)], code_of(i)) << i;
    }
}

// poll_key's wait ends at once when a key comes or the program stops; what
// happens during the wait ends it, and the fake clock stands where it began.
TEST_F(KeyQueueTest, PollKeyWaitEndsAtOnceForAKeyOrAStop) {
    system.on_next_wait([&] { tap('k'); });
    EXPECT_EQ(console::poll_key(), "k");
    EXPECT_EQ(console::poll_key(), "") << "the poll after a key is a drain's";

    // As the stop sequence does.
    system.on_next_wait([&] {
        console.life.exiting = true;
        console.life.program_wakeup.notify();
    });
    EXPECT_EQ(console::poll_key(), "");
    const long waits = system.waits();
    EXPECT_EQ(console::poll_key(), "");
    EXPECT_EQ(system.waits(), waits) << "once stopping, poll_key no longer waits";
    EXPECT_EQ(system.total_slept_ms(), 0);
    EXPECT_EQ(system.timed_waits(), 0);
}

// A page's loop of poll_key, as the introduction and the end prompt run it,
// with the release events that pile up unread there: it sleeps until a key,
// a pause or its end wakes it, once per wake-up, and never on a deadline.
TEST_F(KeyQueueTest, IdlePollKeyLoopSleepsUntilAKeyWithNoTimedWait) {
    for (std::int32_t code = 1; code <= 8191; ++code) console.keys.key_released(code);
    std::atomic<int> passes{0};
    std::string taken;
    std::thread page([&] {
        for (;;) {
            console::statement_check(1);
            ++passes;
            taken = console::poll_key();
            if (!taken.empty()) return;
        }
    });
    const auto asleep = [&] {
        return testing_support::wait_until(
            [&] { return system.asleep_unwoken(console.life.program_wakeup); });
    };
    EXPECT_TRUE(asleep());
    EXPECT_EQ(passes, 1);
    console.keys.key_released('q');  // no key: the loop sleeps on
    EXPECT_TRUE(system.asleep_unwoken(console.life.program_wakeup));
    console.keys.key_pressed(key::shift_left);  // a press without a character
    EXPECT_TRUE(asleep());
    EXPECT_EQ(passes, 2);
    console.keys.key_pressed(key::pause);  // held at the statement check
    EXPECT_TRUE(asleep());
    EXPECT_EQ(passes, 2);
    console.keys.key_pressed('x');  // ends the pause, used up
    EXPECT_TRUE(asleep());
    EXPECT_EQ(passes, 3);
    tap('k');
    page.join();
    EXPECT_EQ(taken, "k");
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(system.timed_waits(), 0);
    EXPECT_EQ(system.total_slept_ms(), 0);
}

// The command entry's drain takes one event and polls (once or twice) per
// pass; it must not pay the poll's wait per event, nor at all.
TEST_F(KeyQueueTest, DrainingAFullEventRingNeverWaits) {
    for (const int polls_per_pass : {1, 2}) {
        SCOPED_TRACE(polls_per_pass);
        for (int i = 0; i < 4096; ++i) tap('a' + i % 26);
        int events = 0;
        for (;;) {
            const std::int32_t code = console::next_key_event();
            events += code != 0;
            bool empty = true;
            for (int p = 0; p < polls_per_pass; ++p) empty = console::poll_key().empty();
            if (code == 0 && (polls_per_pass == 2 ? empty : console::poll_key().empty())) break;
        }
        EXPECT_EQ(system.total_slept_ms(), 0);
        EXPECT_EQ(events, 8191);
    }
}

// A drain stops at its first empty look, so that look must not wait: not
// the poll after a key (the pages' and the end prompt's drains), nor the two
// polls after next_key_event found the ring empty (the command entry's last
// pass). A key pressed during such a wait would be thrown away.
TEST_F(KeyQueueTest, DrainsEndWithoutWaiting) {
    for (int i = 0; i < 10; ++i) {
        tap('a');
        EXPECT_EQ(console::poll_key(), "a");
        EXPECT_EQ(console::poll_key(), "");
        while (console::next_key_event() != 0) {
        }
        EXPECT_EQ(console::poll_key(), "");
        EXPECT_EQ(console::poll_key(), "");
    }
    EXPECT_EQ(system.total_slept_ms(), 0);
}

TEST_F(KeyQueueTest, SyncLockKeysFollowsTheLockToggles) {
    console.keys.sync_lock_keys({.caps_lock = true, .scroll_lock = true}, false);
    console.keys.sync_lock_keys({.caps_lock = true, .scroll_lock = true}, false);  // no more
    EXPECT_TRUE(console.keys.key_held(key::caps_lock));
    EXPECT_TRUE(console.keys.key_held(key::scroll_lock));

    console.keys.sync_lock_keys({.num_lock = true}, false);
    EXPECT_FALSE(console.keys.key_held(key::caps_lock));
    EXPECT_FALSE(console.keys.key_held(key::scroll_lock));
    EXPECT_TRUE(console.keys.key_held(key::num_lock));

    EXPECT_EQ(take_events(),
              (std::vector<std::int32_t>{key::caps_lock, -key::caps_lock, key::num_lock}));
    EXPECT_EQ(console::poll_key(), "");
    EXPECT_FALSE(console.life.paused);
}

// Whether Num Lock came with Ctrl is the keyboard's word at that key, not
// HeldKeys': the window may not yet have reported the Ctrl press, or may not
// yet have reported its release. Either way round, Ctrl+Num Lock pauses and
// Num Lock alone does not.
struct NumLockCase {
    const char* name;
    bool ctrl_in_held_keys;
    bool num_lock_with_ctrl;
    bool switched_on;
    bool pauses;
    std::vector<std::int32_t> events;  // from the toggle, then a tap of 'b'
};

TEST(KeyQueueLocks, NumLockPausesWhenTheKeyboardSaysCtrlWasHeld) {
    const NumLockCase cases[] = {
        {"Ctrl not yet reported, switched on", false, true, true, true, {-'b'}},
        {"Ctrl not yet reported, switched off", false, true, false, true, {-key::num_lock, -'b'}},
        {"Ctrl reported", true, true, true, true, {-'b'}},
        {"Ctrl's release not yet reported", true, false, true, false, {key::num_lock, 'b', -'b'}},
        {"no Ctrl at all", false, false, true, false, {key::num_lock, 'b', -'b'}},
    };
    testing_support::FakeSystem system;
    for (const NumLockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a queue of its own.
        console::Lifecycle life;
        console::PendingError error(life, system);
        console::KeyQueue keys(life, error, system);
        const auto take_events = [&] {
            std::vector<std::int32_t> events;
            while (const std::int32_t code = keys.next_key_event())
                if (code != -key::ctrl_left) events.push_back(code);
            return events;
        };
        if (!c.switched_on) keys.sync_lock_keys({.num_lock = true}, false);
        if (c.ctrl_in_held_keys) keys.key_pressed(key::ctrl_left);
        while (keys.next_key_event() != 0) {
        }

        keys.sync_lock_keys({.num_lock = c.switched_on}, c.num_lock_with_ctrl);
        EXPECT_EQ(life.paused.load(), c.pauses);
        EXPECT_EQ(keys.key_held(key::num_lock), c.switched_on);
        if (c.ctrl_in_held_keys) keys.key_released(key::ctrl_left);
        std::vector<std::int32_t> events = take_events();
        keys.key_pressed('b');
        keys.key_released('b');
        for (std::int32_t code : take_events()) events.push_back(code);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(keys.take_queued_key(), c.pauses ? "" : "b");
    }
}

// The window and the key watcher may both see a modifier go: one release.
TEST_F(KeyQueueTest, ReleaseHeldKeyReleasesOnce) {
    console.keys.key_pressed(key::ctrl_left);
    EXPECT_TRUE(console.keys.release_held_key(key::ctrl_left));
    EXPECT_FALSE(console.keys.release_held_key(key::ctrl_left));
    EXPECT_FALSE(console.keys.key_held(key::ctrl_left));
    EXPECT_EQ(take_events(), (std::vector<std::int32_t>{key::ctrl_left, -key::ctrl_left}));
}

TEST_F(KeyQueueTest, StartUpRecordsHeldKeysWithEmptyRings) {
    console::KeyboardState state;
    state.shift_right = true;
    state.ctrl_left = true;
    state.caps_lock = true;
    state.num_lock = true;
    system.set_keyboard_state(state);
    console.clock.take_clock_base();
    console.keys.record_held_keys();
    for (const std::int32_t code :
         {key::shift_right, key::ctrl_left, key::caps_lock, key::num_lock})
        EXPECT_TRUE(console.keys.key_held(code)) << code;
    EXPECT_FALSE(console.keys.key_held(key::alt_left));
    EXPECT_FALSE(console.life.paused);  // Ctrl held with Num Lock on is not a Pause
    EXPECT_EQ(console::next_key_event(), 0);
    EXPECT_EQ(console::poll_key(), "");
}

}  // namespace
