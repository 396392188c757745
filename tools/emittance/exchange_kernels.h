// Vector kernels of the gray-exchange solve. A block holds kLanes independent right-hand sides
// side by side, its rows running backwards in memory: element (row, lane) at
// x[lane - row * kLanes], so that the loops over descending rows walk forward through memory.
// Each lane is computed with exactly the additions and roundings, in exactly the order, of the
// one-vector algorithm.
#pragma once

namespace tolvane {

constexpr int kLanes = 32;
// Rows of the backward stage that share each load of the block.
constexpr int kTileRows = 6;

// out[r] = out[r] - (l[hi]*x[hi][r] + l[hi-1]*x[hi-1][r] + ... + l[lo]*x[lo][r]), the sum
// formed from 0 in that order (descending index); nothing is subtracted when hi < lo.
void SubtractDescending(const double* l, const double* x, int lo, int hi, double* out);

// For the kTileRows rows t with upper-triangle rows u[t]:
// acc[t][r] = acc[t][r] + (-x[i][r]) * u[t][i], for i = hi down to lo, each step rounded.
void AddNegDescendingRows(const double* const u[kTileRows], const double* x, int lo, int hi, double* acc);

// The same for one row: acc[r] = acc[r] + (-x[i][r]) * u[i], i = hi down to lo.
void AddNegDescending(const double* u, const double* x, int lo, int hi, double* acc);

}  // namespace tolvane
