/*
 * Plays one turn: it draws the header, describes the place, then reads a line, normalises it and
 * looks it up in a table of commands. A table row joins accepted forms, a condition on the game
 * state and a handler, so the same words can have different results in different places. Handlers
 * change the state, show a page or end the program. When one returns, or no row matches, the turn
 * is over and the next one redraws the screen from the state.
 */
#include "adventure/command_interpreter.h"

#include <algorithm>
#include <vector>

#include "adventure/command_entry.h"
#include "adventure/encounters.h"
#include "adventure/endings.h"
#include "adventure/key_page.h"
#include "adventure/opening_screens.h"
#include "adventure/park_map.h"
#include "adventure/statement.h"
#include "console/operations.h"

namespace adventure {

namespace {

constexpr std::string_view prompt = "> ";

// USE, TAKE, DRINK and UNLOCK are listed, but the game knows no such command.
constexpr std::string_view help_page[] = {
    "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...",
    "",
    "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
    "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
    "USE (OBJECT)                 - USE AN OBJECT",
    "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT",
    "INVENTORY                    - VIEW YOUR INVENTORY",
    "DRINK                        - DRINK BEER",
    "UNLOCK                       - UNLOCK DOOR",
    "HELP                         - VIEW THIS SCREEN",
    "END                          - END GAME",
    "",
    "PRESS ANY KEY...",
};

constexpr std::string_view inventory_title = "INVENTORY...";
constexpr std::string_view inventory_revolver = "An old service revolver from the Great War.";
constexpr std::string_view press_any_key = "PRESS ANY KEY...";

void show_help(GameState&) {
    console::clear_screen();
    step();
    print_lines(help_page);
    // The key that ends this wait stays queued; the drain throws it away with
    // the command's own keys, so the page takes two keys to leave.
    console::wait_for_key();
    step();
    drain_keys();
    step();
    await_key();
    step();
}

// Four lines without the revolver, five with it. The views refer to constants and the vector
// outlives the call, so the span given to show_key_page stays valid while the page waits.
void show_inventory(GameState& state) {
    std::vector<std::string_view> lines = {inventory_title, ""};
    step();
    if (state.has_pistol == 1) {
        lines.push_back(inventory_revolver);
        step();
    }
    step();
    lines.insert(lines.end(), {"", press_any_key});
    step();
    show_key_page(lines);
    step();
}

void move(GameState& state, Direction direction) {
    for (const Move& path : moves(direction)) {
        step();
        const bool found = path.from == state.location;
        step();
        if (found) {
            state.location = path.to;
            step();
            // One path a turn: the location has just changed, so going on would test later paths
            // against the new place. A step from 1 to 4 could then be followed by one from 4 to 7.
            return;
        }
    }
}

bool always(const GameState&) { return true; }
bool away_from_werewolf(const GameState& state) { return state.location != statue_location; }
bool with_werewolf(const GameState& state) { return state.location == statue_location; }
bool carrying_pistol(const GameState& state) { return state.has_pistol == 1; }
// Splits FIRE PISTOL with away_from_werewolf: elsewhere the warning shows whether or not the
// pistol is carried, at the statue the shot needs it. At the statue without it neither row holds,
// and the command is ignored.
bool carrying_pistol_with_werewolf(const GameState& state) {
    return state.has_pistol == 1 && state.location == statue_location;
}

// Forms are compared exactly, so they must be in capitals with no outer spaces. A row has to name
// its handler, because handle_command calls carry_out without a null check.
struct Command {
    std::vector<std::string_view> forms;
    bool (*holds)(const GameState&) = always;
    void (*carry_out)(GameState&) = nullptr;
};

// Tried row by row: the first row with a matching form whose condition holds
// is carried out. A form must equal the whole normalised command.
const std::vector<Command>& command_table() {
    static const std::vector<Command> table = {
        {{"END", "QUIT", "EXIT", "Q"}, always, [](GameState&) { console::end_program(); }},
        {{"HELP", "H", "?"}, always, show_help},
        {{"INVENTORY", "INV", "ITEMS", "I"}, always, show_inventory},
        {{"GO NORTH", "NORTH", "N"}, always, [](GameState& s) { move(s, Direction::north); }},
        {{"GO EAST", "EAST", "E"}, always, [](GameState& s) { move(s, Direction::east); }},
        {{"GO SOUTH", "SOUTH", "S"}, always, [](GameState& s) { move(s, Direction::south); }},
        {{"GO WEST", "WEST", "W"}, always, [](GameState& s) { move(s, Direction::west); }},
        {{"FIRE PISTOL"}, away_from_werewolf, show_warning},
        {{"EXAMINE WEREWOLF"}, with_werewolf, show_werewolf},
        {{"EXAMINE PISTOL"}, carrying_pistol, show_revolver},
        {{"FIRE PISTOL"}, carrying_pistol_with_werewolf, [](GameState&) { shot_ending(); }},
        {{"REASON WITH IT"}, with_werewolf, [](GameState&) { reasoning_ending(); }},
        {{"EXAMINE STATUE"}, with_werewolf, show_statue},
    };
    return table;
}

}  // namespace

void play_turn(GameState& state) {
    draw_turn_header(state);
    step();
    describe_location(state);
    step();
    handle_command(state);
    step();
}

void describe_location(const GameState& state) { print_lines(description(state.location)); }

void handle_command(GameState& state) {
    // No line break here: read_command takes the cursor's position as the start of the typed line,
    // so the echo follows the prompt.
    console::print_text(prompt, false);
    step();
    const std::string typed = read_command(state);
    step();
    state.command = normalise_command(typed);
    step();
    for (const Command& row : command_table()) {
        step();
        const bool matches =
            std::find(row.forms.begin(), row.forms.end(), state.command) != row.forms.end() &&
            row.holds(state);
        step();
        if (matches) {
            row.carry_out(state);
            step();
            return;
        }
    }
}

std::string normalise_command(std::string_view typed) {
    std::string command(typed);
    for (char& c : command)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // For an empty or all-space line the search gives npos, and npos + 1 wraps to 0, so everything
    // is erased. Inner spaces stay: "  go north " becomes "GO NORTH", but two spaces between the
    // words match no form.
    command.erase(command.find_last_not_of(' ') + 1);
    command.erase(0, command.find_first_not_of(' '));
    return command;
}

}  // namespace adventure
