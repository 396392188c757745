#include "tools/emittance/exchange_kernels.h"

#include "tools/emittance/exchange_kernels_body.h"

namespace tolvane {

namespace avx2 {
void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out);
void AddNegDescendingRows(const double* const u[kTileRows], const double* x, int lo, int hi, double* acc);
void AddNegDescending(const double* u, const double* x, int lo, int hi, double* acc);
}  // namespace avx2

namespace {
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
}  // namespace

void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out) {
  if (kHaveAvx2) return avx2::SubtractDescending(l, x, lo, hi, out);
  SubtractDescendingBody(l, x, lo, hi, out);
}

void AddNegDescendingRows(const double* const u[kTileRows], const double* x, int lo, int hi, double* acc) {
  if (kHaveAvx2) return avx2::AddNegDescendingRows(u, x, lo, hi, acc);
  AddNegDescendingRowsBody(u, x, lo, hi, acc);
}

void AddNegDescending(const double* u, const double* x, int lo, int hi, double* acc) {
  if (kHaveAvx2) return avx2::AddNegDescending(u, x, lo, hi, acc);
  AddNegDescendingBody(u, x, lo, hi, acc);
}

}  // namespace tolvane
