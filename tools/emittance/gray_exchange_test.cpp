#include "tools/emittance/gray_exchange.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "tools/emittance/test_matrices.h"

namespace tolvane {
namespace {

// The blocked, threaded form against the plain one, bit for bit, across block edges.
TEST(GrayExchange, BlockedEqualsPlainBitForBit) {
  for (int n : {1, 2, 5, 31, 32, 33, 70, 131}) {
    const Enclosure start = RandomEnclosure(n, 17u + n);
    Enclosure plain(start);
    GrayExchangePlain(n, plain.emit.data(), plain.area.data(), plain.G);
    for (int threads : {1, 3}) {
      Enclosure fast(start);
      GrayExchangeThreads(n, fast.emit.data(), fast.area.data(), fast.G, threads);
      EXPECT_TRUE(fast.SameLower(plain)) << "n = " << n << ", threads = " << threads;
    }
    Enclosure automatic(start);
    GrayExchange(n, automatic.emit.data(), automatic.area.data(), automatic.G);
    EXPECT_TRUE(automatic.SameLower(plain)) << "n = " << n;
  }
}

}  // namespace
}  // namespace tolvane
