// The bodies of the exchange kernels, compiled twice: once for any x86-64 and once with AVX2
// (exchange_kernels_avx2.cpp); exchange_kernels.cpp picks one at run time. Everything here is
// file-local to each includer, so the two compilations never mix.
#pragma once

#include "tools/emittance/exchange_kernels.h"

namespace tolvane {
namespace {

// Four doubles; operations on it are four independent IEEE operations, never fused
// (the library is built with -ffp-contract=off).
using v4d = double __attribute__((vector_size(32)));

constexpr int kVectors = kLanes / 4;

inline v4d Load(const double* p) {
  v4d v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(double* p, v4d v) { __builtin_memcpy(p, &v, sizeof v); }
inline v4d SplatAt(const double* p) { return v4d{*p, *p, *p, *p}; }

inline void SubtractDescendingBody(const double* l, const double* x, int lo, int hi, double* out) {
  v4d a[kVectors] = {};
  for (int k = hi; k >= lo; --k) {
    const v4d s = SplatAt(l + k);
    const double* xk = x - static_cast<long>(k) * kLanes;
    for (int v = 0; v < kVectors; ++v) a[v] += s * Load(xk + 4 * v);
  }
  for (int v = 0; v < kVectors; ++v) Store(out + 4 * v, Load(out + 4 * v) - a[v]);
}

// a + (-x) u is computed as a - x u: IEEE subtraction is addition of the negation, and a
// product's rounding does not depend on its sign, so both give the same bits.

// kTileRows rows share each load of x; two vectors of lanes at a time keep 2 kTileRows sums in
// registers.
inline void AddNegDescendingRowsBody(const double* const u[kTileRows], const double* x, int lo, int hi, double* acc) {
  for (int v = 0; v < kVectors; v += 2) {
    v4d a[kTileRows][2];
    for (int t = 0; t < kTileRows; ++t)
      for (int h = 0; h < 2; ++h) a[t][h] = Load(acc + t * kLanes + 4 * (v + h));
    for (int i = hi; i >= lo; --i) {
      const double* xi = x - static_cast<long>(i) * kLanes + 4 * v;
      const v4d x0 = Load(xi), x1 = Load(xi + 4);
      for (int t = 0; t < kTileRows; ++t) {
        const v4d s = SplatAt(u[t] + i);
        a[t][0] -= x0 * s;
        a[t][1] -= x1 * s;
      }
    }
    for (int t = 0; t < kTileRows; ++t)
      for (int h = 0; h < 2; ++h) Store(acc + t * kLanes + 4 * (v + h), a[t][h]);
  }
}

inline void AddNegDescendingBody(const double* u, const double* x, int lo, int hi, double* acc) {
  v4d a[kVectors];
  for (int v = 0; v < kVectors; ++v) a[v] = Load(acc + 4 * v);
  for (int i = hi; i >= lo; --i) {
    const v4d s = SplatAt(u + i);
    const double* xi = x - static_cast<long>(i) * kLanes;
    for (int v = 0; v < kVectors; ++v) a[v] -= Load(xi + 4 * v) * s;
  }
  for (int v = 0; v < kVectors; ++v) Store(acc + 4 * v, a[v]);
}

}  // namespace
}  // namespace tolvane
