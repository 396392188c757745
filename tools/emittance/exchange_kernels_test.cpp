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

  // Source rows 60..65 onto rows 2..59 of two copies of the block.
  std::vector<double> x1(d.x), x2(d.x);
  const double* l[kTileRows];
  const double* src1[kTileRows];
  const double* src2[kTileRows];
  for (int t = 0; t < kTileRows; ++t) {
    l[t] = d.l.data() + t;
    src1[t] = x1.data() + (Data::kRows - 65 + t) * kLanes;
    src2[t] = x2.data() + (Data::kRows - 65 + t) * kLanes;
  }
  AddNegRows(l, src1, x1.data() + Data::kRows * kLanes, 2, 59);
  AddNegRowsBody(l, src2, x2.data() + Data::kRows * kLanes, 2, 59);
  EXPECT_TRUE(SameBits(x1.data(), x2.data(), static_cast<int>(x1.size())));
  EXPECT_FALSE(SameBits(x1.data(), d.x.data(), static_cast<int>(x1.size())));
}

}  // namespace
}  // namespace tolvane
