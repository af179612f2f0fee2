/*
 * Hands one box at a time from a reporting thread to the front end's thread and the answer back.
 * show() opens the box, sleeps and closes it, while press() and click() store the answer and
 * notify the sleeper. The lock guards the box, its answer and the queue; changed_ runs outside it,
 * so the callback may call open_box(), which takes the lock itself.
 */
#include "console/dialog_slot.h"

#include <algorithm>

namespace console {

DialogAnswer DialogSlot::show(const DialogRequest& request, DialogStop stop) {
    if (!open(request, stop)) return DialogAnswer::abandoned;
    changed_();
    const DialogAnswer answer = answer_of_open_box(stop);
    close();
    changed_();
    return answer;
}

bool DialogSlot::open(const DialogRequest& request, DialogStop stop) {
    bool queued = false;
    for (;;) {
        // Read before the state is checked, so that a notify between the check and the wait shows
        // as a changed count.
        const std::uint64_t seen = stop.wakeup.count();
        {
            MutexLock guard(lock_);
            if (stop.stopping || !box_) {
                // Leaves the queue on both ways out, or close() would go on notifying a wake-up
                // that no longer waits here.
                if (queued) queued_.erase(std::find(queued_.begin(), queued_.end(), &stop.wakeup));
                if (stop.stopping) return false;
                box_.emplace(request);
                // close() keeps the old answer; without this reset it would answer the new box at
                // once.
                answer_.reset();
                reporter_ = &stop.wakeup;
                return true;
            }
            // One box at a time: a second report waits until the first is
            // answered, which wakes it.
            if (!queued) queued_.push_back(&stop.wakeup);
            queued = true;
        }
        system_.wait(stop.wakeup, seen, no_deadline);
    }
}

DialogAnswer DialogSlot::answer_of_open_box(DialogStop stop) {
    for (;;) {
        const std::uint64_t seen = stop.wakeup.count();
        {
            MutexLock guard(lock_);
            // Checked before the stop, so an answer already given still counts.
            if (answer_) return *answer_;
        }
        if (stop.stopping) return DialogAnswer::abandoned;
        system_.wait(stop.wakeup, seen, no_deadline);
    }
}

// The wake-ups are notified under the slot's lock: a reporter cannot leave
// the slot, and its wake-up go, before that.
void DialogSlot::close() {
    MutexLock guard(lock_);
    box_.reset();
    reporter_ = nullptr;
    for (Wakeup* wakeup : queued_) wakeup->notify();
}

bool DialogSlot::answer_with(const std::function<std::optional<DialogAnswer>(DialogBox&)>& give) {
    {
        MutexLock guard(lock_);
        if (!box_) return false;
        // The box stays open until its reporter wakes; keys that come meanwhile are taken but
        // cannot replace the first answer.
        if (!answer_) {
            answer_ = give(*box_);
            if (answer_) reporter_->notify();
        }
    }
    changed_();
    return true;
}

bool DialogSlot::press(std::int32_t code) {
    return answer_with([code](DialogBox& box) { return box.press(code); });
}

bool DialogSlot::click(int row, int column) {
    return answer_with([row, column](DialogBox& box) { return box.button_at(row, column); });
}

std::optional<DialogBox> DialogSlot::open_box() {
    MutexLock guard(lock_);
    return box_;
}

}  // namespace console
