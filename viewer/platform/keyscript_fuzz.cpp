// Fuzz target: any bytes as a key script (--keys, --keys-file). The parser either refuses the
// script with a reason or gives steps that the headless backend can carry out as they are.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "viewer/platform/keyscript_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* problem = plat::key_script_problem(std::string_view(reinterpret_cast<const char*>(data), size));
  if (problem != nullptr) {
    std::fprintf(stderr, "key script parser let through: %s\n", problem);
    std::abort();
  }
  return 0;
}
