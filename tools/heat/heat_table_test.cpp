#include "tools/heat/heat_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace caldris {
namespace {

struct Surfaces {
  int n;
  std::vector<float> area, emit, TK, T4, q;
  std::vector<std::vector<float>> rows;
  std::vector<float*> F;

  Surfaces(std::vector<float> areas, std::vector<float> temperatures, std::vector<std::vector<float>> factors)
      : n(static_cast<int>(areas.size())), T4(n + 1), q(n + 1), rows(n + 1, std::vector<float>(n + 1)), F(n + 1) {
    area = {0};
    area.insert(area.end(), areas.begin(), areas.end());
    emit.assign(n + 1, 1.0f);
    TK = {0};
    TK.insert(TK.end(), temperatures.begin(), temperatures.end());
    for (int i = 0; i <= n; ++i) F[i] = rows[i].data();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) F[i][j] = factors[i - 1][j - 1];
    FourthPowers(n, TK.data(), T4.data());
    NetFluxes(n, T4.data(), F.data(), q.data());
  }

  std::string Table() const {
    FILE* f = std::tmpfile();
    EXPECT_TRUE(WriteHeatTable(f, n, area.data(), emit.data(), TK.data(), q.data()));
    std::rewind(f);
    std::string text;
    for (int c; (c = std::getc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
  }
};

// Two black surfaces that see only each other: q1 = sigma (400^4 - 300^4) = 992.2 W/m^2.
TEST(HeatTable, TwoBlackSurfaces) {
  const Surfaces s({1, 1}, {300, 400}, {{0, 1}, {1, 0}});
  EXPECT_FLOAT_EQ(static_cast<float>(SIGMA * 1.75e10), s.q[1]);
  EXPECT_EQ(-s.q[1], s.q[2]);
  EXPECT_EQ(
      "\nSrf #     area    emit    T [K]    q [W/m^2]      Q [W]\n"
      "    1    1.000   1.000   300.00    9.922e+02    9.9220e+02\n"
      "    2    1.000   1.000   400.00   -9.922e+02   -9.9220e+02\n"
      "                                                 =========\n"
      "                                     balance:    0.000e+00\n",
      s.Table());
}

// Three surfaces of an enclosure at 0, 250 and 500 K (surface 1 named by no line keeps 0 K).
TEST(HeatTable, FluxesOfAReciprocalEnclosureBalance) {
  const Surfaces s({2, 1, 1}, {0, 250, 500}, {{0.5, 0.25, 0.25}, {0.5, 0, 0.5}, {0.5, 0.5, 0}});
  for (int i = 1; i <= 3; ++i) {
    double expected = 0;
    for (int j = 1; j <= 3; ++j) expected += SIGMA * (std::pow(s.TK[j], 4.0) - std::pow(s.TK[i], 4.0)) * s.F[i][j];
    EXPECT_NEAR(expected, s.q[i], 1e-6 * std::fabs(expected)) << i;
  }
  double balance = 0;
  for (int i = 1; i <= 3; ++i) balance += static_cast<double>(s.q[i]) * s.area[i];
  EXPECT_NEAR(0, balance, 1e-3);
}

// A matrix that is not reciprocal does not balance: the balance is the sum of the printed Q.
TEST(HeatTable, ANonReciprocalMatrixShowsItsImbalance) {
  const Surfaces s({1, 1}, {300, 400}, {{0, 1}, {0.5, 0}});
  const std::string table = s.Table();
  EXPECT_NE(std::string::npos, table.find("    1    1.000   1.000   300.00    9.922e+02    9.9220e+02\n")) << table;
  EXPECT_NE(std::string::npos, table.find("    2    1.000   1.000   400.00   -4.961e+02   -4.9610e+02\n")) << table;
  EXPECT_NE(std::string::npos, table.find("balance:    4.961e+02\n")) << table;
}

}  // namespace
}  // namespace caldris
