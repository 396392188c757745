// Reads one VF file given as bytes the way Tolvane and Caldris do (header, allocation for N
// surfaces, body in both layouts), with a FATAL message caught instead of ending the process.
// Used by the VF reader's fuzz target and by the test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tools {

struct VFReplayResult {
  int status;                    // 2 after a FATAL message, -1 when the whole file was read
  const char* broken_promise;    // null, or what the reader let through that it must not
};

VFReplayResult ReplayVF(const std::uint8_t* data, std::size_t size);

}  // namespace tools
