// Reads one file given as bytes as Tolvane's emittance file and as Caldris's temperature file
// (with its temperature rule and the fourth powers that follow), with a FATAL message caught.
// Used by the range files' fuzz target and by the test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace caldris {

struct RangeReplayResult {
  int status;                  // 2 after a FATAL message, -1 when both readings ended
  const char* broken_promise;  // null, or what the readers let through that they must not
};

RangeReplayResult ReplayRangeFile(const std::uint8_t* data, std::size_t size);

}  // namespace caldris
