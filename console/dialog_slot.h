#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/dialog_box.h"
#include "console/system.h"
#include "console/thread_annotations.h"

namespace console {

// The one box at a time that a front end's own thread shows and answers
// (the terminal's main thread), while the thread that reports the error
// sleeps in the system's one wait: woken by the answer, or by the stop of
// the program, never looking for either on a timer.
class DialogSlot {
public:
    // `changed` tells the front end's thread to draw again: a box opened,
    // closed, or chose another button. Called without the slot's lock.
    DialogSlot(System& system, std::function<void()> changed)
        : system_(system), changed_(std::move(changed)) {}

    // The reporting thread: opens the box once no other is open and waits
    // for its answer; `abandoned` once the program stops.
    DialogAnswer show(const DialogRequest& request, DialogStop stop);

    // The front end's thread: gives a key (a console key code) to the open
    // box; false when none is open.
    bool press(std::int32_t code);
    // The front end's thread: a click on a cell of the open box (row and
    // column of its cells); false when none is open.
    bool click(int row, int column);
    // The front end's thread: the open box as it looks now, if one is.
    std::optional<DialogBox> open_box();

private:
    // Waits until the box is the slot's; false when the program stopped first.
    bool open(const DialogRequest& request, DialogStop stop);
    DialogAnswer answer_of_open_box(DialogStop stop);
    void close();
    // The open box's answer to a key or a click, if it has none yet.
    bool answer_with(const std::function<std::optional<DialogAnswer>(DialogBox&)>& give);

    System& system_;
    const std::function<void()> changed_;
    Mutex lock_;
    std::optional<DialogBox> box_ GUARDED_BY(lock_);
    std::optional<DialogAnswer> answer_ GUARDED_BY(lock_);
    // What the open box's reporter sleeps on, and those of the reporters
    // waiting for their turn.
    Wakeup* reporter_ GUARDED_BY(lock_) = nullptr;
    std::vector<Wakeup*> queued_ GUARDED_BY(lock_);
};

}  // namespace console
