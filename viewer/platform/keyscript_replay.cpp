#include "viewer/platform/keyscript_replay.h"

#include <string>
#include <vector>

#include "viewer/platform/keyscript.h"
#include "viewer/platform/platform.h"

namespace plat {

const char* key_script_problem(std::string_view text) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!parse_key_script(text, steps, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) return "a refusal without a one-line reason";
    return nullptr;
  }
  for (const ScriptStep& s : steps) {
    switch (s.kind) {
      case ScriptStep::Kind::Key:
        if (s.code < 0 || s.code > 255) return "a key code outside 0-255";
        break;
      case ScriptStep::Kind::KeyAfterProgress:
        if (s.code < 0 || s.code > 255 || s.progress < 1) return "a bad @K:KEY step";
        break;
      case ScriptStep::Kind::Wait:
        if (s.progress < 1 || s.progress > 360000) return "a wait outside 1-360000 ticks";
        break;
      case ScriptStep::Kind::Shot:
        if (s.path.empty()) return "a shot without a file name";
        break;
      case ScriptStep::Kind::Mouse:
        if (s.mouse.empty()) return "a mouse step without events";
        for (const MouseEvent& e : s.mouse)
          if (e.x < 0 || e.x >= kScreenWidth || e.y < 0 || e.y >= kScreenHeight) return "a mouse event off the screen";
        break;
    }
  }
  return nullptr;
}

}  // namespace plat
