// Fuzz target: any bytes as a VF file through the header check, the allocation for its surfaces
// and the body read in both layouts. Run with -close_fd_mask=2 to keep the FATAL lines quiet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "toolsupport/VFReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tools::VFReplayResult result = tools::ReplayVF(data, size);
  if (result.broken_promise != nullptr) {
    std::fprintf(stderr, "VF reader let through: %s\n", result.broken_promise);
    std::abort();
  }
  return 0;
}
