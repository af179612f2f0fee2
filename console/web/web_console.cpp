#include "console/web/web_console.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/code_page_437.h"
#include "console/console.h"
#include "console/dialog_box.h"
#include "console/key_queue.h"
#include "console/start_up.h"
#include "console/web/web_system.h"

namespace console {

namespace {

// Set before any thread of the console runs, never destroyed: the page's end
// ends every thread at once.
WebSystem* page_system = nullptr;

// What the page's script reads of the newest frame: the address of its
// pixels (0: nothing new to draw), its size and the rows to put, and its
// text when that changed (0 when not).
struct FrameView {
    std::int32_t pixels = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t text = 0;
};
FrameView frame_view;  // browser's thread only

// A text of the console's code page as a JSON string, in UTF-8.
std::string json_text(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const char32_t u = unicode_of_cp437(static_cast<std::uint8_t>(c));
        if (u == U'"' || u == U'\\') json += '\\';
        append_utf8(json, u);
    }
    return json + "\"";
}

std::string json_texts(const std::vector<std::string_view>& texts) {
    std::string json = "[";
    for (const std::string_view text : texts) {
        if (json.size() > 1) json += ',';
        json += json_text(text);
    }
    return json + "]";
}

// The screen's text as the page reads it out, and the night clock apart.
// Browser's thread only.
struct ScreenText {
    // Each row's text, cut after its last character, a readout's cells as
    // spaces, so that the clock's changes change nothing here; and the same
    // rows in JSON, as the page takes them.
    std::vector<std::string> rows;
    std::string json;
    // Each row's readout, and the last one shown (the first on its screen:
    // the night clock) with the time it last changed, in the page's
    // milliseconds: a clock left standing on a page that waits for a key,
    // or gone with its screen, is that old.
    std::vector<std::string> readouts;
    std::string readout;
    double readout_changed_ms = 0;
};
ScreenText screen_text;

// True when the frame's text is not the one the page has. Only the rows the
// frame changed since the last one taken are read again: at the prompt, the
// clock's and the typed line's.
bool take_screen_text(const FrameSlot& slot) {
    ScreenText& taken = screen_text;
    const auto row_count = static_cast<std::size_t>(slot.rows);
    auto first = static_cast<std::size_t>(slot.changed.top / cell_height);
    auto end = static_cast<std::size_t>((slot.changed.bottom + cell_height - 1) / cell_height);
    if (taken.rows.size() != row_count) {
        taken.rows.assign(row_count, {});
        taken.readouts.assign(row_count, {});
        taken.json.clear();
        first = 0;
        end = row_count;
    }
    bool changed = taken.json.empty();
    std::string text;
    for (std::size_t row = first; row < std::min(end, row_count); ++row) {
        text.clear();
        std::string& readout = taken.readouts[row];
        readout.clear();
        bool readout_ended = false;
        for (std::size_t column = 0; column < static_cast<std::size_t>(slot.columns); ++column) {
            const Cell& cell = slot.cells[row * static_cast<std::size_t>(slot.columns) + column];
            const char c = cell.code == 0 ? ' ' : static_cast<char>(cell.code);
            readout_ended = readout_ended || (!readout.empty() && !cell.readout);
            if (cell.readout && !readout_ended) readout += c;
            text += cell.readout ? ' ' : c;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        if (text == taken.rows[row]) continue;
        taken.rows[row] = text;
        changed = true;
    }
    const auto shown = std::find_if(taken.readouts.begin(), taken.readouts.end(),
                                    [](const std::string& readout) { return !readout.empty(); });
    if (shown != taken.readouts.end() && *shown != taken.readout) {
        taken.readout = *shown;
        taken.readout_changed_ms = emscripten_get_now();
    }
    if (!changed) return false;
    taken.json = json_texts({taken.rows.begin(), taken.rows.end()});
    return true;
}

constexpr std::int32_t modifiers[] = {key::shift_left, key::shift_right, key::ctrl_left,
                                      key::ctrl_right, key::alt_left,    key::alt_right};

}  // namespace

void run_web_console(void (*program)()) {
    WebSystem::never_cancelled();
    page_system = new WebSystem;
    start_console(*page_system, program, {.pixels = PixelFormat::rgba, .with_cells = true});
    MAIN_THREAD_ASYNC_EM_ASM(Module.gamePage.started());
    page_system->park_thread();
}

}  // namespace console

// The page's entry points, all called on the browser's thread. None of them
// waits: the key queue's lock is held by anyone for microseconds only, and
// frames pass through the lock-free ring.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key_pressed(std::int32_t code) {
    console::page_system->console().keys.key_pressed(code);
}

EMSCRIPTEN_KEEPALIVE void web_key_released(std::int32_t code) {
    console::page_system->console().keys.key_released(code);
}

// A modifier already let go (the page lost the focus, or a key event said it
// is up) is not released twice.
EMSCRIPTEN_KEEPALIVE void web_release_held_key(std::int32_t code) {
    console::page_system->console().keys.release_held_key(code);
}

// The page lost the focus: what it holds is let go, as its releases will
// never come.
EMSCRIPTEN_KEEPALIVE void web_release_modifiers() {
    for (std::int32_t code : console::modifiers) web_release_held_key(code);
}

EMSCRIPTEN_KEEPALIVE void web_sync_lock_keys(int caps_lock, int num_lock, int scroll_lock,
                                             int num_lock_with_ctrl) {
    console::page_system->console().keys.sync_lock_keys(
        {.caps_lock = caps_lock != 0, .num_lock = num_lock != 0, .scroll_lock = scroll_lock != 0},
        num_lock_with_ctrl != 0);
}

EMSCRIPTEN_KEEPALIVE std::int32_t web_key_code_for_character(int c, int ctrl, int shift) {
    return console::key_code_for_character(c, ctrl != 0, shift != 0);
}

// The newest frame, if the canvas has yet to show it: marked drawn here, as
// the page copies its rows before it returns to the browser. While paused
// the canvas keeps its picture; the end of the pause publishes again.
EMSCRIPTEN_KEEPALIVE const console::FrameView* web_take_frame() {
    using namespace console;
    frame_view = {};
    FrameRing& ring = page_system->console().frames;
    if (ring.oldest == 0) return &frame_view;
    mark_older_frames_consumed(ring);
    FrameSlot& slot = ring.slots[ring.newest.load(std::memory_order_acquire)];
    if (slot.drawn || page_system->console().life.paused) return &frame_view;
    frame_view = {static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(slot.pixels.get())),
                  slot.width, slot.height, slot.changed.top, slot.changed.bottom};
    if (take_screen_text(slot))
        frame_view.text =
            static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(screen_text.json.c_str()));
    slot.drawn = true;
    return &frame_view;
}

// The night clock as the screen shows it last, and how many milliseconds
// ago it changed, in JSON; null before any readout was shown.
EMSCRIPTEN_KEEPALIVE const char* web_clock_view() {
    static std::string view;  // browser's thread only
    const console::ScreenText& text = console::screen_text;
    if (text.readout.empty()) return nullptr;
    view = "{\"readout\":" + console::json_text(text.readout) +
           ",\"age\":" + std::to_string(emscripten_get_now() - text.readout_changed_ms) + "}";
    return view.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_set_page_hidden(int hidden) {
    console::page_system->set_page_hidden(hidden != 0);
}

// The open error report as the page shows it, in JSON: its caption, its
// lines, its buttons' labels and the chosen button; null when none is open.
EMSCRIPTEN_KEEPALIVE const char* web_dialog_view() {
    static std::string view;  // browser's thread only
    const std::optional<console::DialogBox> box = console::page_system->dialog().open_box();
    if (!box) return nullptr;
    std::vector<std::string_view> labels;
    for (const console::DialogBox::Button& button : box->buttons()) labels.push_back(button.label);
    view = "{\"caption\":" + console::json_text(box->caption()) +
           ",\"lines\":" + console::json_texts({box->lines().begin(), box->lines().end()}) +
           ",\"buttons\":" + console::json_texts(labels) +
           ",\"chosen\":" + std::to_string(box->chosen()) + "}";
    return view.c_str();
}

// A key the page took while the report is open, as a console key code: the
// box answers as it does in the window.
EMSCRIPTEN_KEEPALIVE void web_dialog_key(std::int32_t code) {
    console::page_system->dialog().press(code);
}

// A click on the report's button `index`.
EMSCRIPTEN_KEEPALIVE void web_dialog_click(int index) {
    console::DialogSlot& slot = console::page_system->dialog();
    const std::optional<console::DialogBox> box = slot.open_box();
    if (!box || index < 0 || static_cast<std::size_t>(index) >= box->buttons().size()) return;
    slot.click(box->button_row(), box->buttons()[static_cast<std::size_t>(index)].column);
}

}  // extern "C"
