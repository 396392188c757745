#include "tools/emittance/gray_exchange.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

// Runs both forms on copies of one enclosure; they must agree bit for bit.
Enclosure Exchange(const Enclosure& start) {
  Enclosure plain(start), fast(start);
  GrayExchangePlain(start.n, plain.emit.data(), plain.area.data(), plain.G);
  GrayExchangeThreads(start.n, fast.emit.data(), fast.area.data(), fast.G, 2);
  EXPECT_TRUE(fast.SameLower(plain));
  return fast;
}

TEST(GrayExchange, OneSurfaceThatSeesOnlyItself) {
  Enclosure e(1);
  e.area[1] = 2;
  e.emit[1] = 0.5f;
  e.G[1][1] = 2;  // F(1,1) = 1
  EXPECT_EQ(1.0, Exchange(e).G[1][1]);  // A e: the surface absorbs all it emits
}

// Gray exchange areas found another way: for unit emissive power of surface k alone, the
// radiosities solve J_i - (1 - e_i) sum_j F_ij J_j = e_i [i = k] (Gaussian elimination with
// pivoting); surface j absorbs e_j A_j sum_m F_jm J_m of it.
std::vector<std::vector<double>> RadiosityExchange(const std::vector<std::vector<double>>& F,
                                                   const std::vector<double>& area, const std::vector<double>& emit) {
  const int n = static_cast<int>(area.size());
  std::vector<std::vector<double>> result(n, std::vector<double>(n));
  for (int k = 0; k < n; ++k) {
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a[i][j] = (i == j) - (1 - emit[i]) * F[i][j];
      a[i][n] = i == k ? emit[i] : 0;
    }
    for (int c = 0; c < n; ++c) {
      int p = c;
      for (int r = c + 1; r < n; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
      std::swap(a[c], a[p]);
      for (int r = 0; r < n; ++r)
        if (r != c) {
          const double f = a[r][c] / a[c][c];
          for (int j = c; j <= n; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int j = 0; j < n; ++j) {
      double irradiation = 0;
      for (int m = 0; m < n; ++m) irradiation += F[j][m] * a[m][n] / a[m][m];
      result[k][j] = emit[j] * area[j] * irradiation;
    }
  }
  return result;
}

// A cube of 2 m edges: a face sees each of its four neighbours with 0.200044 and the opposite
// face with 0.199825; every face has its own emittance.
TEST(GrayExchange, CubeAgreesWithTheRadiosityEquations) {
  const double adjacent = 0.200044, opposite = 0.199825;
  const std::vector<double> emit = {0.1, 0.3, 0.5, 0.7, 0.9, 0.05};
  std::vector<std::vector<double>> F(6, std::vector<double>(6, adjacent));
  Enclosure e(6);
  for (int i = 0; i < 6; ++i) {
    F[i][i] = 0;
    F[i][i ^ 1] = opposite;  // faces 2m and 2m+1 face each other
    e.area[i + 1] = 4;
    e.emit[i + 1] = static_cast<float>(emit[i]);
  }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= i; ++j) e.G[i][j] = static_cast<float>(F[i - 1][j - 1]) * 4.0;
  std::vector<std::vector<double>> Ff(6, std::vector<double>(6));
  std::vector<double> area(6, 4.0), emitf(6);
  for (int i = 0; i < 6; ++i) {
    emitf[i] = e.emit[i + 1];
    for (int j = 0; j < 6; ++j) Ff[i][j] = static_cast<float>(F[i][j]);
  }
  const auto expected = RadiosityExchange(Ff, area, emitf);
  const Enclosure gray = Exchange(e);
  for (int i = 1; i <= 6; ++i) {
    double row = 0;
    for (int j = 1; j <= 6; ++j) {
      const double g = gray.G[std::max(i, j)][std::min(i, j)];
      EXPECT_NEAR(expected[i - 1][j - 1], g, 1e-13) << i << "," << j;
      row += g;
    }
    EXPECT_NEAR(4 * emitf[i - 1], row, 4e-5) << "row " << i;  // the black rows sum to 1 +- 1e-6
  }
}

// Concentric spheres: the inner one (A1) sees only the outer one, which sees A1/A2 of itself
// the inner one. The textbook net exchange is A1 / (1/e1 + (A1/A2) (1/e2 - 1)).
TEST(GrayExchange, ConcentricSpheresMatchTheClosedForm) {
  struct Case {
    float a1, a2, e1, e2;
  } cases[] = {{1, 4, 0.5f, 0.5f}, {2, 3, 0.9f, 0.1f}, {1, 1000, 0.3f, 0.8f}};
  for (const Case& c : cases) {
    Enclosure e(2);
    e.area = {0, c.a1, c.a2};
    e.emit = {0, c.e1, c.e2};
    const double ratio = static_cast<double>(c.a1) / c.a2;
    e.G[2][1] = c.a1;
    e.G[2][2] = c.a2 - static_cast<double>(c.a1);
    const double expected = c.a1 / (1 / static_cast<double>(c.e1) + ratio * (1 / static_cast<double>(c.e2) - 1));
    EXPECT_NEAR(expected, Exchange(e).G[2][1], 1e-14 * c.a2) << c.a1 << " " << c.a2;
  }
}

// Surfaces that see only themselves, G[i][i] = 0.5, A = 1, e = 0.5, except one surface whose
// G[i][i] = 2 = A / (1 - e) makes its pivot exactly zero.
Enclosure WithZeroPivot(int n, int row) {
  Enclosure e(n);
  for (int i = 1; i <= n; ++i) {
    e.area[i] = 1;
    e.emit[i] = 0.5f;
    e.G[i][i] = i == row ? 2 : 0.5;
  }
  return e;
}

TEST(GrayExchangeDeathTest, AZeroPivotIsFatalAndNamesItsRow) {
  Enclosure one = WithZeroPivot(1, 1), many = WithZeroPivot(90, 75);
  EXPECT_EXIT(GrayExchangePlain(1, one.emit.data(), one.area.data(), one.G), testing::ExitedWithCode(2),
              "FATAL Zero on the diagonal, row 1\n");
  EXPECT_EXIT(GrayExchangeThreads(90, many.emit.data(), many.area.data(), many.G, 3), testing::ExitedWithCode(2),
              "FATAL Zero on the diagonal, row 75\n");
}

void OnAFullDisk(Enclosure& e) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit small = {4096, 4096};  // files end after 4 kB
  setrlimit(RLIMIT_FSIZE, &small);
  GrayExchangeThreads(e.n, e.emit.data(), e.area.data(), e.G, 2);
}

// A $TMPDIR that does not exist is no obstacle: the solutions go to /tmp (or memory), bit for bit
// the same.
TEST(GrayExchange, AMissingTemporaryFolderGivesTheSameResult) {
  const Enclosure start = RandomEnclosure(40, 5u);
  Enclosure here(start), elsewhere(start);
  GrayExchangeThreads(start.n, here.emit.data(), here.area.data(), here.G, 2);
  const char* saved = std::getenv("TMPDIR");
  const std::string old = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent-folder", 1);
  GrayExchangeThreads(start.n, elsewhere.emit.data(), elsewhere.area.data(), elsewhere.G, 2);
  if (saved) setenv("TMPDIR", old.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_TRUE(elsewhere.SameLower(here));
}

TEST(GrayExchangeDeathTest, ATemporaryFileThatCannotBeWrittenIsFatal) {
  Enclosure e = RandomEnclosure(40, 5u);
  EXPECT_EXIT(OnAFullDisk(e), testing::ExitedWithCode(2), "FATAL  Cannot write the temporary file of the exchange solutions \\(disk full\\?\\): File too large");
}

}  // namespace
}  // namespace tolvane
