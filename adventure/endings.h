#pragma once

namespace adventure {

// The endings; each ends the program.
// The two the player brings about, in green.
[[noreturn]] void shot_ending();
[[noreturn]] void reasoning_ending();
// Dawn comes while the player types: the story on the screen as it stands.
[[noreturn]] void dawn_ending();

}  // namespace adventure
