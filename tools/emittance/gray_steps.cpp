/*
 * Sets up the system that both gray exchange forms factorise, and rebuilds G from the stored
 * solutions one row at a time.
 */
#include "tools/emittance/gray_steps.h"

#include <cerrno>

#include "tools/emittance/scratch_file.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace tolvane {

void SetUpSystem(int n, const float* emit, const float* area, double* const* G, double* b) {
  for (int i = 1; i <= n; ++i) {
    const double c = area[i] / (1.0 - emit[i]);
    // For A = 2, e = 0.5, G = 2: c = 4, G becomes -2 and b 2, so w = 1 and GrayRow yields 1.
    G[i][i] -= c;
    b[i] = emit[i] * c;
  }
}

int GrayRow(int i, int n, const float* emit, const double* b, const ScratchFile& file, double* w, double* const* G) {
  if (!file.Read(i - 1, n, i, w + 1)) return errno;
  double* row = G[i];
  for (int j = 1; j < i; ++j) row[j] = b[j] * w[j];
  row[i] = b[i] * (w[i] - emit[i]);
  return 0;
}

void ZeroPivot(int row) { tools::Fatal("Tolvane", __LINE__, {"Zero on the diagonal, row ", tools::IntText(row)}); }

}  // namespace tolvane
