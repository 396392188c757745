#include "tools/heat/range_replay.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/emittance/range_file.h"
#include "tools/heat/heat_table.h"
#include "toolsupport/Message.h"

namespace caldris {
namespace {

constexpr int kSurfaces = 8;

// One file of this process, rewritten with each input (the reader takes a path).
const std::string& ScratchPath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/range-replay-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { std::remove(ScratchPath().c_str()); });
    return pattern;
  }();
  return path;
}

bool AllFinite(const float* values) {
  for (int k = 1; k <= kSurfaces; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

}  // namespace

RangeReplayResult ReplayRangeFile(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();
  tools::FatalHandler previous = tools::SetFatalHandler(tools::ThrowFatal);
  RangeReplayResult result{-1, nullptr};
  try {
    float emit[kSurfaces + 1], TK[kSurfaces + 1] = {}, T4[kSurfaces + 1];
    for (float& e : emit) e = 0.5f;
    tolvane::ReadRangeFile(ScratchPath(), "emittance file", kSurfaces, emit, "Tolvane");
    if (!AllFinite(emit)) result.broken_promise = "an emittance that is not finite";
    tolvane::ReadRangeFile(ScratchPath(), "temperature file", kSurfaces, TK, "Caldris", TemperatureProblem);
    FourthPowers(kSurfaces, TK, T4);
    if (!AllFinite(TK) || !AllFinite(T4)) result.broken_promise = "a temperature whose fourth power is not finite";
  } catch (const tools::FatalStop&) {
    result.status = 2;
  }
  tools::SetFatalHandler(previous);
  return result;
}

}  // namespace caldris
