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

// Two vectors of lanes at a time: their kTileRows source values stay in registers while the
// target rows stream past, each loaded and stored once per pass.
inline void AddNegRowsBody(const double* const l[kTileRows], const double* const src[kTileRows], double* x, int lo,
                           int hi) {
  for (int v = 0; v < kVectors; v += 2) {
    v4d s[kTileRows][2];
    for (int t = 0; t < kTileRows; ++t)
      for (int h = 0; h < 2; ++h) s[t][h] = Load(src[t] + 4 * (v + h));
    for (int k = hi; k >= lo; --k) {
      double* xk = x - static_cast<long>(k) * kLanes + 4 * v;
      v4d a0 = Load(xk), a1 = Load(xk + 4);
      for (int t = 0; t < kTileRows; ++t) {
        const v4d u = SplatAt(l[t] + k);
        a0 -= s[t][0] * u;
        a1 -= s[t][1] * u;
      }
      Store(xk, a0);
      Store(xk + 4, a1);
    }
  }
}

}  // namespace
}  // namespace tolvane
