/*
 * Writes the bytes to a scratch file, reads it first as emittances and then as temperatures, and
 * checks that the accepted values are finite. Meanwhile a FATAL message becomes an exception, so a
 * rejected file gives status 2. The previous handler is restored before returning.
 */
#include "tools/heat/range_replay.h"

#include <cmath>
#include <string>

#include "tools/emittance/range_file.h"
#include "tools/heat/heat_table.h"
#include "toolsupport/Message.h"
#include "toolsupport/ReplayFile.h"

namespace caldris {
namespace {

constexpr int kSurfaces = 8;

bool AllFinite(const float* values) {
  for (int k = 1; k <= kSurfaces; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

}  // namespace

RangeReplayResult ReplayRangeFile(const std::uint8_t* data, std::size_t size) {
  static const tools::ReplayFile scratch("range-replay");
  const std::string& path = scratch.Write(data, size);
  tools::FatalHandler previous = tools::SetFatalHandler(tools::ThrowFatal);
  RangeReplayResult result{-1, nullptr};
  try {
    // TK starts at 0 and emit at 0.5, so AllFinite meets no uninitialised element for a surface
    // the file leaves out.
    float emit[kSurfaces + 1], TK[kSurfaces + 1] = {}, T4[kSurfaces + 1];
    for (float& e : emit) e = 0.5f;
    // If this reading throws, the temperature reading is skipped.
    tolvane::ReadRangeFile(path, "emittance file", kSurfaces, emit, "Tolvane");
    if (!AllFinite(emit)) result.broken_promise = "an emittance that is not finite";
    tolvane::ReadRangeFile(path, "temperature file", kSurfaces, TK, "Caldris", TemperatureProblem);
    FourthPowers(kSurfaces, TK, T4);
    if (!AllFinite(TK) || !AllFinite(T4)) result.broken_promise = "a temperature whose fourth power is not finite";
  } catch (const tools::FatalStop&) {
    result.status = 2;
  }
  tools::SetFatalHandler(previous);
  return result;
}

}  // namespace caldris
