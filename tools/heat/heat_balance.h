// Where a heat balance that does not close comes from, for the log.
#pragma once

#include "tools/heat/heat_table.h"

namespace caldris {

// One pair of surfaces and what its non-reciprocity adds to the balance.
struct PairImbalance {
  int i = 0, j = 0;            // i < j
  double exchange_ij = 0;      // A_i F(i,j)
  double exchange_ji = 0;      // A_j F(j,i)
  double heat = 0;             // sigma (T4_j - T4_i) (A_i F(i,j) - A_j F(j,i)), W
};

// The pairs with the largest |heat| (at most `count`, none with heat 0), largest first; equal
// ones in pair order. The sum over all pairs is the balance less its rounding: the surroundings
// take exactly what they give.
std::vector<PairImbalance> WorstPairs(int n, const float* area, const float* T4, float* const* F, int count);

// Writes to the log the balance as a share of the largest |Q| (surroundings included) and the
// ten pairs whose non-reciprocity adds most to it.
void LogBalance(int n, const float* area, const float* T4, float* const* F, const float* q,
                const Surroundings* surroundings);

}  // namespace caldris
