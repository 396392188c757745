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

// For every row k = lo..hi of the block x and the kTileRows source rows src[t] (each kLanes
// values, outside lo..hi) with their factor rows l[t]:
// x[k][r] = x[k][r] + (-src[t][r]) * l[t][k], for t = 0, 1, .., kTileRows-1, each step rounded.
void AddNegRows(const double* const l[kTileRows], const double* const src[kTileRows], double* x, int lo, int hi);

}  // namespace tolvane
