/*
 * Runs arbitrary bytes through the VF reader and reports how it behaved. The bytes go to a scratch
 * file, the header is read first, the surface count is checked against the byte count, and only
 * then is the body read, once into the square matrix F and once into the lower triangle G. Fatal
 * messages arrive as FatalStop and become status 2; a failed check is returned in broken_promise.
 */
#include "toolsupport/VFReplay.h"

#include <cmath>
#include <string>

#include "toolsupport/Heap.h"
#include "toolsupport/Message.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/ReplayFile.h"
#include "toolsupport/VFFile.h"

namespace tools {
namespace {

// Owns the buffers of one replay. Its destructor also runs when FatalStop leaves the try block,
// and skips members still null because their allocation was never reached.
struct Vectors {
  float* area = nullptr;
  float* emit = nullptr;
  float** F = nullptr;
  double** G = nullptr;
  ~Vectors() {
    if (G) FreeMatrix(G);
    if (F) FreeMatrix(F);
    if (emit) FreeVector(emit);
    if (area) FreeVector(area);
  }
};

// The vectors are 1-based: values[1] to values[n] are checked and values[0] is not read.
bool AllFinite(const float* values, int n) {
  for (int k = 1; k <= n; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

}  // namespace

VFReplayResult ReplayVF(const std::uint8_t* data, std::size_t size) {
  static const ReplayFile scratch("vf-replay");
  const std::string& path = scratch.Write(data, size);
  FatalHandler previous = SetFatalHandler(ThrowFatal);
  VFReplayResult result{-1, nullptr};
  try {
    VFHeader header;
    ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, true);
    const int n = header.surface_count;
    // What the tools allocate for N surfaces must be bounded by what the file holds.
    const bool valid = n >= 1 && (header.format == VF_TEXT || header.format == VF_BINARY);
    if (valid && header.format == VF_TEXT && size < TextVFMinimumBytes(n)) result.broken_promise = "text size";
    if (valid && header.format == VF_BINARY && !BinaryVFSizeIs(n, size)) result.broken_promise = "binary size";
    if (result.broken_promise || !valid) {
      ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, false, true);  // format and count messages
    } else {
      Vectors v;
      v.area = AllocVector<float>(1, n, "area");
      v.emit = AllocVector<float>(1, n, "emit");
      v.F = AllocMatrix<float>(1, n, 1, n, "VF");
      v.G = AllocLowerTriangle<double>(1, n, "AF");
      ReadVF(path, header, v.area, v.emit, nullptr, v.F, false, true);
      bool finite = AllFinite(v.area, n) && AllFinite(v.emit, n);
      for (int i = 1; i <= n; ++i) finite = finite && AllFinite(v.F[i], n);
      if (!finite) result.broken_promise = "a value that is not finite";
      ReadVF(path, header, v.area, v.emit, v.G, nullptr, false, false);
    }
  } catch (const FatalStop&) {
    result.status = 2;
  }
  // Reached after a normal read and after a caught FatalStop, so the caller's handler is back in
  // both cases.
  SetFatalHandler(previous);
  return result;
}

}  // namespace tools
