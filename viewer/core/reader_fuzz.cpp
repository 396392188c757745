// Fuzz target: any bytes as a geometry file through the pre-scan and the
// reader of its form. Fatal messages end the run through a throwing exit
// sink instead of ending the process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "viewer/core/corpus_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* null_console = std::fopen("/dev/null", "w");
  viewer::ReplayResult result = viewer::replay_geometry(data, size, null_console);
  // A reading that did not stop must leave a sound model behind.
  if (result.broken_invariant != nullptr) {
    std::fprintf(stderr, "broken invariant: %s\n", result.broken_invariant);
    std::abort();
  }
  return 0;
}
