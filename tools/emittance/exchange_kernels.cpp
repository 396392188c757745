/*
 * Sends each kernel call to the AVX2 build or to the bodies compiled here; both give the same
 * bits, so the choice affects only speed.
 */
#include "tools/emittance/exchange_kernels.h"

#include "tools/emittance/exchange_kernels_body.h"

namespace tolvane {

namespace avx2 {
// Defined in exchange_kernels_avx2.cpp; signatures must match there.
void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out);
void AddNegRows(const double* const l[kTileRows], const double* const src[kTileRows], double* x, int lo, int hi);
}  // namespace avx2

namespace {
// Set during static initialisation; a call before that reads false and takes the portable body.
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
}  // namespace

void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out) {
  if (kHaveAvx2) return avx2::SubtractDescending(l, x, lo, hi, out);
  SubtractDescendingBody(l, x, lo, hi, out);
}

void AddNegRows(const double* const l[kTileRows], const double* const src[kTileRows], double* x, int lo, int hi) {
  // Without this test, a processor lacking AVX2 would hit an illegal instruction.
  if (kHaveAvx2) return avx2::AddNegRows(l, src, x, lo, hi);
  AddNegRowsBody(l, src, x, lo, hi);
}

}  // namespace tolvane
