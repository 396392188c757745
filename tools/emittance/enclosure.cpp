#include "tools/emittance/enclosure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/emittance/threads.h"
#include "toolsupport/Message.h"
#include "toolsupport/Parallel.h"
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

// Stored columns are read kColumns at a time from a contiguous copy.
constexpr int kColumns = 64;
constexpr int kAhead = 16;  // rows fetched ahead while copying
constexpr int kCopiers = 3;  // threads copying columns for the sweep
constexpr int kBuffers = kCopiers + 1;  // the block being done and one being copied by each copier

// Doubles from one copied column to the next: rows 0..n, padded so that the columns do not
// start at the same offset within a page (which would make their writes evict one another).
std::size_t ColumnStride(int n) {
  const std::size_t page = 4096 / sizeof(double);
  return (static_cast<std::size_t>(n) + page) / page * page + 8;
}

// The stored columns i0..i1 of rows i0+1..n into `out`, column c at out + (c - i0) * stride.
void CopyColumns(int n, double* const* G, int i0, int i1, double* out, std::size_t stride) {
  for (int j = i0 + 1; j <= n; ++j) {
    if (j + kAhead <= n) __builtin_prefetch(G[j + kAhead] + i0);
    const double* row = G[j];
    const int last = std::min(i1, j - 1);
    for (int c = i0; c <= last; ++c) out[(c - i0) * stride + j] = row[c];
  }
}

// One Gauss-Seidel sweep; returns the largest row error seen.
//
// Element (j,i), j > i, is scaled by s_i when row i is done and by s_j when row j is done; row i
// reads it unscaled. The scaling of the stored column of row i is therefore deferred to the
// moment row j is read (same products, same order), so that row i finds its column, rows i+1..n,
// exactly as the previous sweep left it. The columns of each block of kColumns rows are copied
// before the first row of the block is done: rows done before it write only their own stored
// rows, all above the rows copied, so the copy holds what each row of the block reads. Further
// threads copy the blocks ahead, block b by copier b % kCopiers into buffer b % kBuffers, while
// this one does the rows of the current block (a copy walks down all the rows below the block and
// takes as long as doing its rows). A row that sums to zero is FATAL once those threads have stopped.
double Sweep(int n, const float* target, const float* area, double* const* G, std::vector<double>& s,
             std::vector<double>& columns) {
  const std::size_t stride = ColumnStride(n);
  const int blocks = (n + kColumns - 1) / kColumns;
  double* buffer[kBuffers];
  std::atomic<int> copied[kBuffers];  // the block that each buffer holds
  for (int k = 0; k < kBuffers; ++k) {
    buffer[k] = columns.data() + k * kColumns * stride;
    copied[k].store(-1);
  }
  std::atomic<int> done{-1};
  auto copy = [&](int first) {
    for (int b = first; b < blocks; b += kCopiers) {
      // The buffer's previous block must be done.
      for (int d; (d = done.load(std::memory_order_acquire)) < b - kBuffers;) done.wait(d);
      if (done.load(std::memory_order_acquire) >= blocks) return;  // stopped
      const int i0 = 1 + b * kColumns;
      CopyColumns(n, G, i0, std::min(n, i0 + kColumns - 1), buffer[b % kBuffers], stride);
      copied[b % kBuffers].store(b, std::memory_order_release);
      copied[b % kBuffers].notify_one();
    }
  };
  std::thread copiers[kCopiers];
  for (int t = 0; t < kCopiers; ++t) copiers[t] = std::thread(copy, t);
  double err = 0;
  int empty_row = 0;
  // The sum of the next row over its elements 1..i-1, made while row i adds its stored column:
  // the two chains of additions are independent, and each keeps its own order.
  double next_sum = 0;
  for (int b = 0; b < blocks && empty_row == 0; ++b) {
    std::atomic<int>& ready = copied[b % kBuffers];
    for (int c; (c = ready.load(std::memory_order_acquire)) < b;) ready.wait(c);
    const int i0 = 1 + b * kColumns, i1 = std::min(n, i0 + kColumns - 1);
    for (int i = i0; i <= i1; ++i) {
      double* row = G[i];
      double sum = next_sum;
      if (i > 1) {
        row[i - 1] = row[i - 1] * s[i - 1];
        sum += row[i - 1];
      }
      sum += row[i];
      const double* column = buffer[b % kBuffers] + (i - i0) * stride;
      double* next = i < n ? G[i + 1] : nullptr;
      double ahead = 0;
      int j = i + 1, k = 1;
      if (next) {
        for (; j <= n && k < i; ++j, ++k) {
          sum += column[j];
          next[k] = next[k] * s[k];
          ahead += next[k];
        }
        for (; k < i; ++k) {
          next[k] = next[k] * s[k];
          ahead += next[k];
        }
      }
      for (; j <= n; ++j) sum += column[j];
      next_sum = ahead;
      if (sum == 0) {
        empty_row = i;
        break;
      }
      const double r = sum / area[i];
      err = std::max(err, std::fabs(r - target[i]));
      s[i] = target[i] / r;
      for (int k = 1; k <= i; ++k) row[k] *= s[i];
    }
    done.store(empty_row ? blocks : b, std::memory_order_release);
    done.notify_all();
  }
  for (auto& copier : copiers) copier.join();
  if (empty_row)
    tools::Fatal(kModule, __LINE__,
                 {" Surface ", tools::IntText(empty_row), " sees nothing: its row of view factors sums to zero"});
  return err;
}

std::string Scientific(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2e", value);
  return text;
}

// The ERROR of a normalisation that the sweep limit ended, in terms of the matrix that stands:
// how many rows still miss their target sums by more than the tolerance, the worst three of
// them and by how much.
void ReportNoConvergence(int n, const float* target, const float* area, double* const* G, float tolerance,
                         int sweeps) {
  std::vector<double> sums(n + 1);
  RowSums(n, G, sums.data());
  std::vector<std::pair<double, int>> off;
  for (int i = 1; i <= n; ++i) {
    const double d = std::fabs(sums[i] / area[i] - target[i]);
    if (d > tolerance) off.emplace_back(d, i);
  }
  std::stable_sort(off.begin(), off.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string detail;
  if (off.empty()) {
    detail = "every row is within " + Scientific(tolerance) + " of its target sum after sweep " +
             std::to_string(sweeps) + ", the last allowed";
  } else {
    detail = "after " + std::to_string(sweeps) + (sweeps == 1 ? " sweep " : " sweeps ") +
             std::to_string(off.size()) +
             (off.size() == 1 ? " row still misses its target sum" : " rows still miss their target sums") +
             " by more than " + Scientific(tolerance) + ": ";
    const std::size_t listed = std::min<std::size_t>(off.size(), 3);
    for (std::size_t k = 0; k < listed; ++k)
      detail += (k ? ", row " : "row ") + std::to_string(off[k].second) + " by " + Scientific(off[k].first);
    if (off.size() > listed) detail += " and " + std::to_string(off.size() - listed) + " more";
    detail += "; the view factors of the last sweep are used";
  }
  tools::Message(tools::MSG_ERROR, kModule, __LINE__, {"Too many iterations for normalization: ", detail});
}

}  // namespace

void RowSums(int n, double* const* G, double* sums) { RowSumsThreads(n, G, sums, WorkerThreads(n)); }

// Each thread owns the sums of a range of rows a..b: it forms their stored rows and then adds the
// stored columns a..b of the rows below, walking down the rows, so that every sum is added in the
// same order as by one thread. The ranges are equally wide: every sum takes n additions.
void RowSumsThreads(int n, double* const* G, double* sums, int threads) {
  threads = std::clamp(threads, 1, std::max(1, n));
  tools::RunParallel(threads, [&](int t) {
    const int a = 1 + static_cast<int>(static_cast<long long>(n) * t / threads);
    const int b = static_cast<int>(static_cast<long long>(n) * (t + 1) / threads);
    for (int j = a; j <= n; ++j) {
      const double* row = G[j];
      const int last = std::min(b, j - 1);
      for (int i = a; i <= last; ++i) sums[i] += row[i];
      if (j > b) continue;
      double sum = 0;
      for (int k = 1; k <= j; ++k) sum += row[k];
      sums[j] = sum;
    }
  });
}

LargestRowError ErrorSummary(std::string_view title, int n, const float* area, const float* target,
                             double* const* G) {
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
  const int row = top[1].row;
  return row > 0 ? LargestRowError{row, sums[row] / area[row], top[1].error} : LargestRowError{};
}

void Normalize(int n, const float* target, const float* area, double* const* G, float tolerance, int limit) {
  std::vector<double> s(n + 1);
  std::vector<double> columns;
  double err = 1;
  int count = 0;
  if (limit > 0) {
    columns.resize(kBuffers * kColumns * ColumnStride(n));
    for (;;) {
      if (err <= tolerance) {
        tools::LogPrintf("%d normalization iterations.\n", count);
        return;
      }
      err = Sweep(n, target, area, G, s, columns);
      if (++count >= limit) break;
    }
  }
  ReportNoConvergence(n, target, area, G, tolerance, count);
  tools::LogPrintf("%d normalization iterations.\n", count);
}

}  // namespace tolvane
