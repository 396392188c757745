// The exchange kernels built for processors with AVX2; called only where the processor has it.
#include "tools/emittance/exchange_kernels_body.h"

namespace tolvane::avx2 {

void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out) {
  SubtractDescendingBody(l, x, lo, hi, out);
}
void AddNegRows(const double* const l[kTileRows], const double* const src[kTileRows], double* x, int lo, int hi) {
  AddNegRowsBody(l, src, x, lo, hi);
}

}  // namespace tolvane::avx2
