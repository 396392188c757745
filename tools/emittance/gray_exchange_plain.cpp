// The gray exchange exactly as the method reads: one element and one right-hand side at a time.
#include <cerrno>

#include "tools/emittance/gray_exchange.h"
#include "tools/emittance/gray_steps.h"
#include "tools/emittance/scratch_file.h"
#include "toolsupport/Heap.h"

namespace tolvane {
namespace {

// Root-free Cholesky, row by row in place: G[i][k] (k < i) becomes L_ik, G[i][i] becomes 1/D_i.
void FactorPlain(int n, double* const* G) {
  for (int i = 1; i <= n; ++i) {
    double* gi = G[i];
    for (int j = 2; j < i; ++j) {
      double sum = 0;
      for (int k = j - 1; k >= 1; --k) sum += gi[k] * G[j][k];
      gi[j] -= sum;
    }
    double s = 0;
    for (int k = 1; k < i; ++k) {
      const double u = G[k][k] * gi[k];
      s += u * gi[k];
      gi[k] = u;
    }
    gi[i] -= s;
    if (gi[i] == 0) ZeroPivot(i);
    gi[i] = 1 / gi[i];
  }
}

void SolvePlain(int n, double* const* G, double* w) {
  for (int i = 2; i <= n; ++i) {
    double sum = 0;
    for (int k = i - 1; k >= 1; --k) sum += G[i][k] * w[k];
    w[i] -= sum;
  }
  for (int i = n; i >= 1; --i) w[i] = G[i][i] * w[i];
  for (int i = n; i >= 2; --i)
    for (int k = i - 1; k >= 1; --k) w[k] = w[k] + (-w[i]) * G[i][k];
}

}  // namespace

void GrayExchangePlain(int n, const float* emit, const float* area, double* const* G) {
  double* b = tools::AllocVector<double>(1, n, "A");
  double* w = tools::AllocVector<double>(1, n, "W");
  ScratchFile file;
  SetUpSystem(n, emit, area, G, b);
  FactorPlain(n, G);
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= n; ++i) w[i] = 0;
    w[k] = -b[k];
    SolvePlain(n, G, w);
    if (!file.Write(k - 1, n, w + 1)) ScratchWriteFailed(errno);
  }
  for (int i = 1; i <= n; ++i)
    if (const int error = GrayRow(i, n, emit, b, file, w, G)) ScratchReadFailed(error);
  tools::FreeVector(w);
  tools::FreeVector(b);
}

}  // namespace tolvane
