// Visiting every pair of surfaces i < j of an N x N matrix held by rows, where each visit reads
// both F(i,j) and F(j,i).
#pragma once

#include <algorithm>

namespace tools {

// Tile by tile: within a tile the column entries F(j,i) come from 64 rows that stay in cache,
// instead of one row per pair. The order of visits is therefore not the order of the pairs.
template <class Visit>
void ForEachPairTiled(int n, Visit visit) {
  constexpr int kTile = 64;
  for (int i0 = 1; i0 <= n; i0 += kTile) {
    const int i1 = std::min(n, i0 + kTile - 1);
    for (int j0 = i0; j0 <= n; j0 += kTile) {
      const int j1 = std::min(n, j0 + kTile - 1);
      for (int i = i0; i <= i1; ++i)
        for (int j = std::max(j0, i + 1); j <= j1; ++j) visit(i, j);
    }
  }
}

}  // namespace tools
