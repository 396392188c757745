#include "tools/emittance/enclosure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/emittance/log_capture.h"
#include "tools/emittance/test_matrices.h"

namespace tolvane {
namespace {

// Row sums and the normalisation sweep written the obvious way, walking the stored column down
// the rows: the order of every addition and product is the one the results must reproduce.
double ReferenceRowSum(int n, double* const* G, int i) {
  double sum = 0;
  for (int k = 1; k <= i; ++k) sum += G[i][k];
  for (int j = i + 1; j <= n; ++j) sum += G[j][i];
  return sum;
}

double ReferenceSweep(int n, const float* target, const float* area, double* const* G) {
  double err = 0;
  for (int i = 1; i <= n; ++i) {
    const double r = ReferenceRowSum(n, G, i) / area[i];
    err = std::max(err, std::fabs(r - target[i]));
    const double s = target[i] / r;
    for (int k = 1; k <= i; ++k) G[i][k] *= s;
    for (int j = i + 1; j <= n; ++j) G[j][i] *= s;
  }
  return err;
}

// Returns the number of sweeps made.
int ReferenceNormalize(int n, const float* target, const float* area, double* const* G, float tolerance, int limit) {
  double err = 1;
  int count = 0;
  while (count < limit && err > tolerance) {
    err = ReferenceSweep(n, target, area, G);
    ++count;
  }
  return count;
}

TEST(RowSums, AddInTheStoredOrder) {
  const Enclosure e = RandomEnclosure(45, 3u);
  std::vector<double> sums(e.n + 1);
  RowSums(e.n, e.G, sums.data());
  for (int i = 1; i <= e.n; ++i) {
    const double expected = ReferenceRowSum(e.n, e.G, i);
    EXPECT_EQ(0, std::memcmp(&expected, &sums[i], sizeof(double))) << "row " << i;
  }
}

// Every thread count, more threads than rows included, gives the sums of one thread bit for bit
// (the sums start out as garbage: each is set before it is added to).
TEST(RowSums, AnyThreadCountAddsInTheStoredOrder) {
  for (int n : {1, 2, 45, 130}) {
    const Enclosure e = RandomEnclosure(n, 5u);
    for (int threads : {1, 2, 3, 7, 16, n, n + 3}) {
      std::vector<double> sums(e.n + 1, 12345.0);
      RowSumsThreads(e.n, e.G, sums.data(), threads);
      for (int i = 1; i <= e.n; ++i) {
        const double expected = ReferenceRowSum(e.n, e.G, i);
        EXPECT_EQ(0, std::memcmp(&expected, &sums[i], sizeof(double)))
            << "n " << n << " threads " << threads << " row " << i;
      }
    }
  }
}

// Surfaces that see only themselves, G[i][i] = 1 + error_i with unit areas and targets, so that
// row i has exactly the error given.
Enclosure SelfSeeing(const std::vector<double>& errors) {
  Enclosure e(static_cast<int>(errors.size()));
  for (int i = 1; i <= e.n; ++i) {
    e.area[i] = 1;
    e.emit[i] = 1;
    e.G[i][i] = 1 + errors[i - 1];
  }
  return e;
}

TEST(ErrorSummary, LogsTheTenLargestErrorsFromTheThreshold) {
  struct Case {
    const char* what;
    std::vector<double> errors;
    std::string log;
  } cases[] = {
      {"exact rows", {0, 0, 0}, "T\nSummary:\nMax enclosure error:  0.00e+00\nRMS enclosure error:  0.00e+00\n\n"},
      {"nothing above 5e-7", {5e-7, 4e-7}, "T\nSummary:\nMax enclosure error:  5.00e-07\nRMS enclosure error:  4.53e-07\n\n"},
      {"ties keep row order; 5e-7 is not listed",
       {1e-3, 2e-3, 2e-3, 4e-7, 5e-7, 6e-7, 0, 3e-3, 1e-6, 2e-6, 3e-6, 4e-6},
       "T\nSummary:\nMax enclosure error:  3.00e-03\nRMS enclosure error:  1.22e-03\n"
       "Largest errors [row, error]:\n"
       "       8  0.003000\n       2  0.002000\n       3  0.002000\n       1  0.001000\n"
       "      12  0.000004\n      11  0.000003\n      10  0.000002\n       9  0.000001\n"
       "       6  0.000001\n\n"},
      {"only ten rows listed",
       {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10, 0.11, 0.12},
       "T\nSummary:\nMax enclosure error:  1.20e-01\nRMS enclosure error:  7.36e-02\n"
       "Largest errors [row, error]:\n"
       "      12  0.120000\n      11  0.110000\n      10  0.100000\n       9  0.090000\n"
       "       8  0.080000\n       7  0.070000\n       6  0.060000\n       5  0.050000\n"
       "       4  0.040000\n       3  0.030000\n\n"},
  };
  for (const Case& c : cases) {
    const Enclosure e = SelfSeeing(c.errors);
    LogCapture log;
    ErrorSummary("T", e.n, e.area.data(), e.emit.data(), e.G);
    EXPECT_EQ(c.log, log.Text()) << c.what;
  }
}

TEST(Normalize, MatchesTheStraightforwardSweepsBitForBit) {
  struct Case {
    int n, limit;
  } cases[] = {{1, 30}, {7, 30}, {64, 30}, {64, 2}, {101, 30}, {330, 30}};
  for (const Case& c : cases) {
    Enclosure e = RandomEnclosure(c.n, 11u + c.n);
    Enclosure reference(e);
    const int sweeps = ReferenceNormalize(c.n, e.emit.data(), e.area.data(), reference.G, 1e-7f, c.limit);
    LogCapture log;
    Normalize(c.n, e.emit.data(), e.area.data(), e.G, 1e-7f, c.limit);
    EXPECT_TRUE(e.SameLower(reference)) << "n = " << c.n << ", limit " << c.limit;
    EXPECT_NE(std::string::npos, log.Text().find(std::to_string(sweeps) + " normalization iterations.\n"));
    EXPECT_GT(sweeps, 1);
  }
}

TEST(Normalize, RowsAlreadyOnTargetTakeOneSweep) {
  Enclosure e(2);  // two surfaces of 2 m^2 that see each other and themselves half and half
  e.area = {0, 2, 2};
  e.emit = {0, 1, 1};
  e.G[1][1] = e.G[2][1] = e.G[2][2] = 1;
  LogCapture log;
  Normalize(2, e.emit.data(), e.area.data(), e.G, 1e-7f, 30);
  EXPECT_EQ("1 normalization iterations.\n", log.Text());
  EXPECT_EQ(1, e.G[2][1]);
}

// Two surfaces of different areas that see only each other cannot both have row sums equal to
// their areas: the sweeps swing between two states and the limit ends them. The ERROR says
// which rows the matrix that stands leaves off their targets, and by how much.
TEST(Normalize, TheLimitEndsWithAnErrorAndTheLastSweepStands) {
  const std::string head = "Too many iterations for normalization: after ";
  const std::string tail = "; the view factors of the last sweep are used\n";
  struct Case {
    int n, limit;
    std::vector<float> area;
    std::vector<double> diagonal;  // G[i][i]
    double g21;
    std::string error;
  } cases[] = {
      {2, 30, {0, 1, 2}, {0, 0, 0}, 1.5,
       head + "30 sweeps 1 row still misses its target sum by more than 1.00e-07: row 1 by 1.00e+00" + tail},
      {2, 0, {0, 1, 2}, {0, 0, 0}, 1.5,
       head + "0 sweeps 2 rows still miss their target sums by more than 1.00e-07: row 1 by 5.00e-01, "
              "row 2 by 2.50e-01" + tail},
      // Only the worst three rows are named; equal errors in row order.
      {5, 0, {0, 1, 1, 1, 1, 1}, {0, 0.5, 1, 1.5, 2, 2.5}, 0,
       head + "0 sweeps 4 rows still miss their target sums by more than 1.00e-07: row 5 by 1.50e+00, "
              "row 4 by 1.00e+00, row 1 by 5.00e-01 and 1 more" + tail},
      // The one sweep allowed is not tested, although it met every target.
      {2, 1, {0, 2, 2}, {0, 1, 1}, 1,
       "Too many iterations for normalization: every row is within 1.00e-07 of its target sum after sweep 1, "
       "the last allowed\n"},
  };
  for (const Case& c : cases) {
    Enclosure e(c.n);
    e.area = c.area;
    e.emit.assign(c.n + 1, 1.0f);
    for (int i = 1; i <= c.n; ++i) e.G[i][i] = c.diagonal[i];
    e.G[2][1] = c.g21;
    LogCapture log;
    const int errors = tools::ErrorCount();
    testing::internal::CaptureStderr();
    Normalize(c.n, e.emit.data(), e.area.data(), e.G, 1e-7f, c.limit);
    EXPECT_EQ("ERROR " + c.error, testing::internal::GetCapturedStderr());
    EXPECT_EQ(errors + 1, tools::ErrorCount());
    const std::string text = log.Text();
    EXPECT_EQ(0u, text.find("ERROR  (file Tolvane, line ")) << text;
    const std::string log_tail = " " + c.error + std::to_string(c.limit) + " normalization iterations.\n";
    EXPECT_EQ(log_tail, text.substr(text.size() - std::min(text.size(), log_tail.size())));
    if (c.n == 2 && c.g21 == 1.5) {
      EXPECT_EQ(c.limit ? 2.0 : 1.5, e.G[2][1]);
    }
  }
}

TEST(NormalizeDeathTest, ARowThatSumsToZeroIsFatal) {
  Enclosure e(3);
  e.area = {0, 1, 1, 1};
  e.emit = {0, 1, 1, 1};
  e.G[1][1] = e.G[3][3] = 1;  // surface 2 sees nothing
  EXPECT_EXIT(Normalize(3, e.emit.data(), e.area.data(), e.G, 1e-7f, 30), testing::ExitedWithCode(2),
              "FATAL  Surface 2 sees nothing: its row of view factors sums to zero");
  // Row 200 of 330, in the fourth block of copied columns, while the next block is being copied.
  Enclosure many = RandomEnclosure(330, 9u);
  for (int j = 1; j <= 200; ++j) many.G[200][j] = 0;
  for (int i = 201; i <= 330; ++i) many.G[i][200] = 0;
  EXPECT_EXIT(Normalize(330, many.emit.data(), many.area.data(), many.G, 1e-7f, 30), testing::ExitedWithCode(2),
              "FATAL  Surface 200 sees nothing: its row of view factors sums to zero");
}

}  // namespace
}  // namespace tolvane
