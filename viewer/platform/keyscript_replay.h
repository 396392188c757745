// What a parsed key script must hold for the headless backend to carry it out as it is, checked
// on any text: used by the key scripts' fuzz target and by the test that replays its seed corpus.
#pragma once

#include <string_view>

namespace plat {

// Parses text as a key script; null when the parser refused it with a one-line reason or gave
// only sound steps (key codes 0-255, counts and waits in range, shots with a file name, mouse
// events on the screen), else what was wrong.
const char* key_script_problem(std::string_view text);

}  // namespace plat
