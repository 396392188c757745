#include "tools/emittance/enclosure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "tools/emittance/threads.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace tolvane {
namespace {

constexpr std::string_view kModule = "Tolvane";
constexpr double kListedError = 5e-7;

struct RankedError {
  float error = 0;
  int row = 0;
};

// Entries 1..10 hold the largest errors in descending order; entry 11 is scratch. An equal error
// keeps the earlier row above.
void InsertRanked(RankedError (&top)[12], float error, int row) {
  int p = 10;
  while (p >= 1 && error > top[p].error) {
    top[p + 1] = top[p];
    --p;
  }
  top[p + 1] = {error, row};
}

// One Gauss-Seidel sweep; returns the largest row error seen.
//
// Element (j,i), j > i, is scaled by s_i when row i is done and by s_j when row j is done; row i
// reads it unscaled. The scaling of the stored column of row i is therefore deferred to the
// moment row j is read (same products, same order), and the unscaled column is read from the
// mirror in the upper triangle, which lags one sweep: it receives the previous sweep's two
// factors when its row is read. Every access is then a contiguous row.
double Sweep(int n, const float* target, const float* area, double* const* G, std::vector<double>& s,
             std::vector<double>& previous, bool have_previous) {
  double err = 0;
  for (int i = 1; i <= n; ++i) {
    double* row = G[i];
    double sum = 0;
    for (int k = 1; k < i; ++k) {
      row[k] = row[k] * s[k];
      sum += row[k];
    }
    sum += row[i];
    if (have_previous) {
      const double pi = previous[i];
      for (int j = i + 1; j <= n; ++j) {
        row[j] = (row[j] * pi) * previous[j];
        sum += row[j];
      }
    } else {
      for (int j = i + 1; j <= n; ++j) sum += row[j];
    }
    if (sum == 0)
      tools::Fatal(kModule, __LINE__,
                   {" Surface ", tools::IntText(i), " sees nothing: its row of view factors sums to zero"});
    const double r = sum / area[i];
    err = std::max(err, std::fabs(r - target[i]));
    s[i] = target[i] / r;
    for (int k = 1; k <= i; ++k) row[k] *= s[i];
  }
  return err;
}

}  // namespace

// Tile by tile, so that both the rows read and the rows written stay in cache; the threads take
// columns of tiles in turn (each writes its own columns of the upper triangle).
void MirrorLower(int n, double* const* G, int threads) {
  constexpr int kTile = 32;
  std::atomic<int> next{0};
  RunThreads(threads, [&](int) {
    for (int j0; (j0 = 1 + kTile * next.fetch_add(1)) <= n;) {
      const int j1 = std::min(n, j0 + kTile - 1);
      for (int i0 = 1; i0 <= j1; i0 += kTile) {
        const int i1 = std::min(j1, i0 + kTile - 1);
        for (int i = i0; i <= i1; ++i)
          for (int j = std::max(j0, i + 1); j <= j1; ++j) G[i][j] = G[j][i];
      }
    }
  });
}

void RowSums(int n, double* const* G, double* sums) {
  for (int j = 1; j <= n; ++j) {
    const double* row = G[j];
    for (int i = 1; i < j; ++i) sums[i] += row[i];
    double sum = 0;
    for (int k = 1; k <= j; ++k) sum += row[k];
    sums[j] = sum;
  }
}

void ErrorSummary(std::string_view title, int n, const float* area, const float* target, double* const* G) {
  std::vector<double> sums(n + 1);
  RowSums(n, G, sums.data());
  RankedError top[12];
  double q = 0;
  for (int i = 1; i <= n; ++i) {
    const double d = std::fabs(sums[i] / area[i] - target[i]);
    q += d * d;
    InsertRanked(top, static_cast<float>(d), i);
  }
  tools::LogPrintf("%.*s\n", static_cast<int>(title.size()), title.data());
  tools::LogPrintf("Summary:\n");
  tools::LogPrintf("Max enclosure error:  %.2e\n", top[1].error);
  tools::LogPrintf("RMS enclosure error:  %.2e\n", std::sqrt(q / n));
  if (top[1].error > kListedError) {
    tools::LogPrintf("Largest errors [row, error]:\n");
    for (int p = 1; p <= 10 && top[p].error >= kListedError; ++p)
      tools::LogPrintf("%8d%10.6f\n", top[p].row, top[p].error);
  }
  tools::LogPrintf("\n");
}

void Normalize(int n, const float* target, const float* area, double* const* G, float tolerance, int limit) {
  std::vector<double> s(n + 1), previous(n + 1);
  double err = 1;
  int count = 0;
  if (limit > 0) {
    MirrorLower(n, G, WorkerThreads(n));
    for (;;) {
      if (err <= tolerance) {
        tools::LogPrintf("%d normalization iterations.\n", count);
        return;
      }
      err = Sweep(n, target, area, G, s, previous, count > 0);
      s.swap(previous);
      if (++count >= limit) break;
    }
  }
  tools::Message(tools::MSG_ERROR, kModule, __LINE__, {"Too many iterations for normalization"});
  tools::LogPrintf("%d normalization iterations.\n", count);
}

}  // namespace tolvane
