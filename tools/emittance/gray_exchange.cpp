// The gray exchange blocked over kLanes rows or right-hand sides at a time and shared among
// threads. Every element is formed with the additions of the plain form in the same order (the
// kernels vectorise across independent rows or right-hand sides only), so the result is the same
// bit for bit whatever the number of threads.
#include "tools/emittance/gray_exchange.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tools/emittance/enclosure.h"
#include "tools/emittance/exchange_kernels.h"
#include "tools/emittance/gray_steps.h"
#include "tools/emittance/scratch_file.h"
#include "tools/emittance/threads.h"
#include "toolsupport/Heap.h"
#include "toolsupport/Parallel.h"

namespace tolvane {
namespace {

// Work shared by the threads of one GrayExchange.
struct Shared {
  int n;
  const float* emit;
  double* const* G;
  const double* b;
  const ScratchFile* file;
  std::atomic<int> next{0};       // next work item of the current phase
  std::atomic<int> rows_done{0};  // rows 1..rows_done of the factor are final
  std::atomic<bool> stop{false};
  std::atomic<int> zero_pivot_row{0};
  std::atomic<int> write_errno{0};
  std::atomic<int> read_errno{0};
};

// Per-thread block of rows 0..n of kLanes doubles, 64-byte aligned, rows running backwards in
// memory as the kernels expect; data() is row 0.
class LaneBlock {
 public:
  explicit LaneBlock(int n)
      : raw_(static_cast<char*>(tools::Alloc((static_cast<std::size_t>(n) + 1) * kLanes * sizeof(double) + 64, "W"))),
        rows_(n + 1) {
    const auto address = reinterpret_cast<std::uintptr_t>(raw_);
    data_ = reinterpret_cast<double*>(raw_ + (64 - address % 64) % 64);
  }
  ~LaneBlock() { tools::Free(raw_); }
  LaneBlock(const LaneBlock&) = delete;
  LaneBlock& operator=(const LaneBlock&) = delete;
  double* row(int i) { return data_ + static_cast<long>(rows_ - 1 - i) * kLanes; }
  double* data() { return row(0); }
  void Clear() { std::memset(data_, 0, static_cast<std::size_t>(rows_) * kLanes * sizeof(double)); }

 private:
  char* raw_;
  double* data_;
  int rows_;
};

// Waits until row j of the factor is final; false when the run is being stopped.
bool AwaitRow(Shared& sh, int j) {
  for (int spins = 0; sh.rows_done.load(std::memory_order_acquire) < j;) {
    if (sh.stop.load(std::memory_order_relaxed)) return false;
    if (spins < 64)
      ++spins;
    else
      std::this_thread::yield();
  }
  return true;
}

// Completes row j of the factor from its W values in lane r of the panel: L_jk = W_jk / D_k
// (a product with the stored 1/D_k), D_j = M_jj - sum over k of L_jk W_jk, G[j][j] = 1/D_j.
bool FinishRow(Shared& sh, int j, LaneBlock& panel, int r) {
  double* gj = sh.G[j];
  double s = 0;
  for (int k = 1; k < j; ++k) {
    const double w = panel.row(k)[r];
    const double u = sh.G[k][k] * w;
    s += u * w;
    gj[k] = u;
  }
  gj[j] -= s;
  if (gj[j] == 0) {
    sh.zero_pivot_row = j;
    sh.stop = true;
    return false;
  }
  gj[j] = 1 / gj[j];
  sh.rows_done.store(j, std::memory_order_release);
  return true;
}

// Rows i0..i0+kLanes-1 of the factor, left-looking: column j of all of them (W_ij = M_ij - sum
// over k = j-1..1 of W_ik L_jk) as soon as row j is final. The panel holds W transposed, one
// lane per row.
bool FactorBlock(Shared& sh, int i0, LaneBlock& panel) {
  const int n = sh.n, i1 = std::min(n, i0 + kLanes - 1);
  panel.Clear();
  for (int i = i0; i <= i1; ++i)
    for (int k = 1; k <= i; ++k) panel.row(k)[i - i0] = sh.G[i][k];
  for (int j = 1; j < i0; ++j) {
    if (!AwaitRow(sh, j)) return false;
    if (j >= 2) SubtractDescending(sh.G[j], panel.data(), 1, j - 1, panel.row(j));
  }
  // The block's own rows: each is finished, then its column taken by the rows after it.
  double column[kLanes];
  for (int j = i0; j <= i1; ++j) {
    if (!FinishRow(sh, j, panel, j - i0)) return false;
    if (j < 2 || j == i1) continue;
    std::memcpy(column, panel.row(j), sizeof column);
    SubtractDescending(sh.G[j], panel.data(), 1, j - 1, column);
    for (int r = j + 1 - i0; r < kLanes; ++r) panel.row(j)[r] = column[r];
  }
  return true;
}

// x_k = x_k + (-x_s) L_sk for all lanes, each step rounded.
void AddNegSource(const double* xs, double l, double* xk) {
  for (int r = 0; r < kLanes; ++r) xk[r] = xk[r] - xs[r] * l;
}

// Backward stage on the rows of L: x_k = x_k + (-x_i) L_ik for i = n down to k+1 in that order,
// every x_i final before it is used. kTileRows source rows at a time: first among themselves,
// then, in one pass of the kernel, for every row below them.
void Backward(Shared& sh, LaneBlock& x) {
  const int n = sh.n;
  int i = n;
  for (; i - kTileRows >= 1; i -= kTileRows) {
    const double* l[kTileRows];
    const double* src[kTileRows];
    for (int t = 0; t < kTileRows; ++t) {
      const int s = i - t;
      for (int k = s - 1; k > i - kTileRows; --k) AddNegSource(x.row(s), sh.G[s][k], x.row(k));
      l[t] = sh.G[s];
      src[t] = x.row(s);
    }
    AddNegRows(l, src, x.data(), 1, i - kTileRows);
  }
  for (; i >= 2; --i)
    for (int k = i - 1; k >= 1; --k) AddNegSource(x.row(i), sh.G[i][k], x.row(k));
}

// Solves M w = -b_k e_k for k = k0..k0+kLanes-1 together and writes the solutions to the file.
// Rows before k0 stay zero in the forward stage, which therefore starts at row k0.
bool SolveBlock(Shared& sh, int k0, LaneBlock& x, std::vector<double>& record) {
  const int n = sh.n, k1 = std::min(n, k0 + kLanes - 1);
  x.Clear();
  for (int k = k0; k <= k1; ++k) x.row(k)[k - k0] = -sh.b[k];
  for (int i = k0 + 1; i <= n; ++i) SubtractDescending(sh.G[i], x.data(), k0, i - 1, x.row(i));
  for (int i = n; i >= 1; --i) {
    const double d = sh.G[i][i];
    double* xi = x.row(i);
    for (int r = 0; r < kLanes; ++r) xi[r] = d * xi[r];
  }
  Backward(sh, x);
  for (int k = k0; k <= k1; ++k) {
    for (int i = 1; i <= n; ++i) record[i - 1] = x.row(i)[k - k0];
    if (!sh.file->Write(k - 1, n, record.data())) {
      sh.write_errno = errno;
      sh.stop = true;
      return false;
    }
  }
  return true;
}

void FactorWorker(Shared& sh, LaneBlock& panel) {
  for (int i0; (i0 = 1 + kLanes * sh.next.fetch_add(1)) <= sh.n;)
    if (!FactorBlock(sh, i0, panel)) return;
}

void SolveWorker(Shared& sh, LaneBlock& x) {
  std::vector<double> record(sh.n);
  for (int k0; (k0 = 1 + kLanes * sh.next.fetch_add(1)) <= sh.n && !sh.stop;)
    if (!SolveBlock(sh, k0, x, record)) return;
}

void GrayRowsWorker(Shared& sh) {
  std::vector<double> w(sh.n + 1);
  for (int i; (i = 1 + sh.next.fetch_add(1)) <= sh.n && !sh.stop;)
    if (const int error = GrayRow(i, sh.n, sh.emit, sh.b, *sh.file, w.data(), sh.G)) {
      sh.read_errno = error;
      sh.stop = true;
    }
}

}  // namespace

int ExchangeThreads(int n) { return WorkerThreads(n); }

void GrayExchange(int n, const float* emit, const float* area, double* const* G) {
  GrayExchangeThreads(n, emit, area, G, ExchangeThreads(n));
}

void GrayExchangeThreads(int n, const float* emit, const float* area, double* const* G, int threads) {
  double* b = tools::AllocVector<double>(1, n, "A");
  const ScratchFile file;
  SetUpSystem(n, emit, area, G, b);
  Shared sh{n, emit, G, b, &file};
  threads = std::clamp(threads, 1, (n + kLanes - 1) / kLanes);
  {
    std::vector<std::unique_ptr<LaneBlock>> blocks;
    for (int t = 0; t < threads; ++t) blocks.push_back(std::make_unique<LaneBlock>(n));
    tools::RunParallel(threads, [&](int t) { FactorWorker(sh, *blocks[t]); });
    if (sh.zero_pivot_row) ZeroPivot(sh.zero_pivot_row);
    sh.next = 0;
    tools::RunParallel(threads, [&](int t) { SolveWorker(sh, *blocks[t]); });
    if (sh.write_errno) ScratchWriteFailed(sh.write_errno);
  }
  sh.next = 0;
  tools::RunParallel(threads, [&](int) { GrayRowsWorker(sh); });
  if (sh.read_errno) ScratchReadFailed(sh.read_errno);
  tools::FreeVector(b);
}

}  // namespace tolvane
