// Fuzz target: any bytes as an emittance file and as a temperature file. Run with
// -close_fd_mask=2 to keep the ERROR lines quiet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/heat/range_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  caldris::RangeReplayResult result = caldris::ReplayRangeFile(data, size);
  if (result.broken_promise != nullptr) {
    std::fprintf(stderr, "range file reader let through: %s\n", result.broken_promise);
    std::abort();
  }
  return 0;
}
