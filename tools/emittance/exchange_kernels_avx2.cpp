// The exchange kernels built for processors with AVX2; called only where the processor has it.
#include "tools/emittance/exchange_kernels_body.h"

namespace tolvane::avx2 {

void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out) {
  SubtractDescendingBody(l, x, lo, hi, out);
}
void AddNegDescendingRows(const double* const u[kTileRows], const double* x, int lo, int hi, double* acc) {
  AddNegDescendingRowsBody(u, x, lo, hi, acc);
}
void AddNegDescending(const double* u, const double* x, int lo, int hi, double* acc) {
  AddNegDescendingBody(u, x, lo, hi, acc);
}

}  // namespace tolvane::avx2
