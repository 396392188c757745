// Small exchange-area matrices for the tests, owned through the tracked heap.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolsupport/Heap.h"

namespace tolvane {

struct Enclosure {
  int n = 0;
  bool packed = false;
  std::vector<float> area, emit;  // 1-based: element 0 unused
  double** G = nullptr;           // lower triangle only (row i over 1..i): A_i F(i,j)

  // Rows of their own that end at the diagonal, so that the sanitizer build catches any access
  // past it; `packed`: the program's own layout (AllocLowerTriangle), for the benchmarks.
  explicit Enclosure(int surfaces, bool packed_rows = false)
      : n(surfaces), packed(packed_rows), area(n + 1), emit(n + 1) {
    if (packed) {
      G = tools::AllocLowerTriangle<double>(1, n, "AF");
      return;
    }
    G = tools::AllocVector<double*>(1, n, "AF");
    for (int i = 1; i <= n; ++i) G[i] = tools::AllocVector<double>(1, i, "AF");
  }
  ~Enclosure() { tools::FreeMatrix(G); }
  Enclosure(const Enclosure& other) : Enclosure(other.n, other.packed) {
    area = other.area;
    emit = other.emit;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) G[i][j] = other.G[i][j];
  }
  Enclosure& operator=(const Enclosure&) = delete;

  // True when the lower triangles are the same bit for bit.
  bool SameLower(const Enclosure& other) const {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j)
        if (std::memcmp(&G[i][j], &other.G[i][j], sizeof(double)) != 0) return false;
    return true;
  }
};

// A reciprocal enclosure-like matrix from a fixed pseudo-random sequence: rows sum to at most
// their areas, emittances within 0.05..0.95.
inline Enclosure RandomEnclosure(int n, unsigned seed, bool packed = false) {
  Enclosure e(n, packed);
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  std::vector<double> rowsum(n + 1);
  for (int i = 1; i <= n; ++i) {
    e.area[i] = static_cast<float>(0.5 + 1.5 * next());
    e.emit[i] = static_cast<float>(0.05 + 0.9 * next());
    for (int j = 1; j <= i; ++j) {
      e.G[i][j] = next();
      rowsum[i] += e.G[i][j];
      if (j < i) rowsum[j] += e.G[i][j];
    }
  }
  double scale = 1e300;
  for (int i = 1; i <= n; ++i) scale = std::min(scale, e.area[i] / rowsum[i]);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) e.G[i][j] *= scale;
  return e;
}

}  // namespace tolvane
