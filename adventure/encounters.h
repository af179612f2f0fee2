#pragma once

#include "adventure/game_state.h"

namespace adventure {

// The pages about the werewolf, the revolver and the statue. Each waits for a
// key and leaves the game as it was.
void show_warning(GameState& state);
void show_werewolf(GameState& state);
void show_revolver(GameState& state);
void show_statue(GameState& state);

}  // namespace adventure
