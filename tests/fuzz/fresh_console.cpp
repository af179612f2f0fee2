#include "tests/fuzz/fresh_console.h"

#include <utility>

namespace fuzzing {

namespace {
// The page as the mode change makes it, and the memory for the next input's page 0.
std::unique_ptr<console::ScreenPage> pristine;
std::unique_ptr<console::ScreenPage> spare;
}  // namespace

FreshConsole::FreshConsole() : console_(system_) {
    if (!pristine) {
        console_.screen.set_screen_mode(console::graphics_mode);
        pristine = std::make_unique<console::ScreenPage>(*console_.screen.pages[0]);
        spare = std::move(console_.screen.pages[0]);
        console_.screen.pages.clear();
    }
    *spare = *pristine;
    console_.screen.pages.push_back(std::move(spare));
}

FreshConsole::~FreshConsole() {
    console::ScreenPage* page = console_.screen.page(0);
    if (page && page->mode == pristine->mode)
        spare = std::move(console_.screen.pages[0]);
    else
        spare = std::make_unique<console::ScreenPage>(*pristine);
}

}  // namespace fuzzing
