/*
 * Explains in the log why the heat flows do not add up to zero. LogBalance sets the balance
 * against the largest single flow, then lists the pairs from WorstPairs, which weighs the two
 * directions of exchange between each two surfaces. Surface numbers start at 1.
 */
#include "tools/heat/heat_balance.h"

#include <cmath>

#include "toolsupport/Message.h"
#include "toolsupport/PairTiles.h"
#include "toolsupport/TopList.h"

namespace caldris {
namespace {

constexpr int kListedPairs = 10;

// Larger |heat| first; equal ones in pair order, whatever order the pairs were visited in.
bool Before(const PairImbalance& a, const PairImbalance& b) {
  const double x = std::fabs(a.heat), y = std::fabs(b.heat);
  if (x != y) return x > y;
  return a.i != b.i ? a.i < b.i : a.j < b.j;
}

}  // namespace

std::vector<PairImbalance> WorstPairs(int n, const float* area, const float* T4, float* const* F, int count) {
  std::vector<PairImbalance> top;
  // Also keeps a negative count from becoming a huge one in the cast to size_t.
  if (count <= 0) return top;
  tools::ForEachPairTiled(n, [&](int i, int j) {
    const double ij = static_cast<double>(area[i]) * F[i][j];
    const double ji = static_cast<double>(area[j]) * F[j][i];
    // With areas 2 and 1, factors 0.6 and 0.5, and 400 K against 350 K: (1.2 - 0.5) times -600.6
    // W/m^2 gives -420.4 W.
    const double heat = SIGMA * (static_cast<double>(T4[j]) - T4[i]) * (ij - ji);
    if (heat != 0) tools::InsertTop(top, {i, j, ij, ji, heat}, static_cast<std::size_t>(count), Before);
  });
  return top;
}

void LogBalance(int n, const float* area, const float* T4, float* const* F, const float* q,
                const Surroundings* surroundings) {
  const double balance = Balance(n, area, q, surroundings);
  double largest = 0;
  int where = 0;
  for (int i = 1; i <= n; ++i) {
    // The strict comparison keeps the lowest surface number among equals.
    const double Q = std::fabs(HeatFlow(q, area, i));
    if (Q > largest) {
      largest = Q;
      where = i;
    }
  }
  if (surroundings && std::fabs(surroundings->heat) > largest) {
    largest = std::fabs(surroundings->heat);
    where = 0;
  }
  // Leaves before the divisions by largest below.
  if (largest == 0) {
    tools::LogPrintf("Balance:  %11.3e W; every Q is 0\n", balance);
    return;
  }
  if (where > 0)
    tools::LogPrintf("Balance:  %11.3e W, %.2e of the largest |Q| (%.4e W, surface %d)\n", balance,
                     std::fabs(balance) / largest, largest, where);
  else
    tools::LogPrintf("Balance:  %11.3e W, %.2e of the largest |Q| (%.4e W, the surroundings)\n", balance,
                     std::fabs(balance) / largest, largest);
  const std::vector<PairImbalance> pairs = WorstPairs(n, area, T4, F, kListedPairs);
  // A reciprocal matrix or equal temperatures give no pairs, hence no heading.
  if (pairs.empty()) return;
  tools::LogPrintf("Pairs whose non-reciprocity adds most to it [i, j, A_i F(i,j), A_j F(j,i), W]:\n");
  for (const PairImbalance& p : pairs)
    tools::LogPrintf("%8d%8d%14.6e%14.6e%12.3e\n", p.i, p.j, p.exchange_ij, p.exchange_ji, p.heat);
}

}  // namespace caldris
