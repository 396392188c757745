// The kernels as dispatched (the AVX2 build where the processor has it) against the build for
// any x86-64 compiled into this test: the same bits, or the choice at run time would change
// results from one machine to the next.
#include "tools/emittance/exchange_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/emittance/exchange_kernels_body.h"

namespace tolvane {
namespace {

struct Data {
  static constexpr int kRows = 67;
  std::vector<double> x = std::vector<double>((kRows + 1) * kLanes), l = std::vector<double>(kRows + 1);
  Data() {
    unsigned seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (static_cast<int>(seed >> 8) - (1 << 23)) / 3333.0;
    };
    for (double& v : x) v = next();
    for (double& v : l) v = next();
  }
  const double* rows() const { return x.data() + kRows * kLanes; }  // row k at rows() - k * kLanes
};

bool SameBits(const double* a, const double* b, int count) { return std::memcmp(a, b, count * sizeof(double)) == 0; }

TEST(ExchangeKernels, DispatchedEqualsPortableBuild) {
  const Data d;
  double out[kLanes], expected[kLanes];
  for (int r = 0; r < kLanes; ++r) out[r] = expected[r] = r - 7.5;
  SubtractDescending(d.l.data(), d.rows(), 1, Data::kRows - 1, out);
  SubtractDescendingBody(d.l.data(), d.rows(), 1, Data::kRows - 1, expected);
  EXPECT_TRUE(SameBits(out, expected, kLanes));

  const double* u[kTileRows];
  for (int t = 0; t < kTileRows; ++t) u[t] = d.l.data() + t;
  double acc[kTileRows * kLanes], acc_expected[kTileRows * kLanes];
  for (int r = 0; r < kTileRows * kLanes; ++r) acc[r] = acc_expected[r] = 0.25 * r;
  AddNegDescendingRows(u, d.rows(), 2, Data::kRows - kTileRows, acc);
  AddNegDescendingRowsBody(u, d.rows(), 2, Data::kRows - kTileRows, acc_expected);
  EXPECT_TRUE(SameBits(acc, acc_expected, kTileRows * kLanes));

  AddNegDescending(u[1], d.rows(), 3, Data::kRows - 2, acc);
  AddNegDescendingBody(u[1], d.rows(), 3, Data::kRows - 2, acc_expected);
  EXPECT_TRUE(SameBits(acc, acc_expected, kLanes));
}

}  // namespace
}  // namespace tolvane
