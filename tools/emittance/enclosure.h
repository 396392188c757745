// Enclosure checks and normalisation on the exchange-area matrix G (lower triangle, G[i][j], j <= i).
#pragma once

#include <string_view>

namespace tolvane {

// Row sums S_i = G[i][1] + ... + G[i][i] + G[i+1][i] + ... + G[n][i], added in exactly this
// order; sums[1..n] receive them.
void RowSums(int n, double* const* G, double* sums);
// The same sums on `threads` threads (RowSums takes WorkerThreads(n)); identical for every count.
void RowSumsThreads(int n, double* const* G, double* sums, int threads);

// The row whose sum divided by its area lies farthest from its target: that ratio and its
// distance from the target (as a single-precision value, as the summary lists it).
struct LargestRowError {
  int row = 0;
  double ratio = 0;
  float error = 0;
};

// Writes to the log how far each row sum divided by its area lies from its target: the largest
// and the RMS error and the ten largest errors (at least 5e-7). Changes nothing; returns the
// largest error (the earliest row among equal ones).
LargestRowError ErrorSummary(std::string_view title, int n, const float* area, const float* target,
                             double* const* G);

// Scales rows and columns of G (Gauss-Seidel sweeps) until every row sum divided by the area is
// within tolerance of its target, at most `limit` sweeps; logs the sweep count. Reads and writes
// only the lower triangle. A row that sums to zero is FATAL. When the limit ends the sweeps, the
// ERROR names the rows still beyond the tolerance (the worst three) and how far off they are.
void Normalize(int n, const float* target, const float* area, double* const* G, float tolerance, int limit);

}  // namespace tolvane
