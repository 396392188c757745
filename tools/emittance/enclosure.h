// Enclosure checks and normalisation on the exchange-area matrix G (lower triangle, G[i][j], j <= i).
#pragma once

#include <string_view>

namespace tolvane {

// Row sums S_i = G[i][1] + ... + G[i][i] + G[i+1][i] + ... + G[n][i], added in exactly this
// order; sums[1..n] receive them.
void RowSums(int n, double* const* G, double* sums);

// Writes to the log how far each row sum divided by its area lies from its target: the largest
// and the RMS error and the ten largest errors (at least 5e-7). Changes nothing.
void ErrorSummary(std::string_view title, int n, const float* area, const float* target, double* const* G);

// Scales rows and columns of G (Gauss-Seidel sweeps) until every row sum divided by the area is
// within tolerance of its target, at most `limit` sweeps; logs the sweep count. Reads and writes
// only the lower triangle. A row that sums to zero is FATAL.
void Normalize(int n, const float* target, const float* area, double* const* G, float tolerance, int limit);

}  // namespace tolvane
