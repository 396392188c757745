#include "tools/heat/heat_table.h"

#include "tools/heat/heat_balance.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The pairs' shares add up to the balance (less the single-precision rounding of q); the list
// keeps the largest, largest first, and leaves out reciprocal pairs.
TEST(HeatBalance, PairSharesAddUpToTheBalance) {
  const Surfaces s({1, 2, 0.5f, 3}, {300, 410, 250, 330},
                       {{0.1f, 0.5f, 0.2f, 0.1f}, {0.3f, 0, 0.05f, 0.5f}, {0.8f, 0.2f, 0, 0}, {0.1f, 0.55f, 0, 0.1f}});
  const std::vector<PairImbalance> all = WorstPairs(s.n, s.area.data(), s.T4.data(), s.F.data(), 100);
  ASSERT_EQ(4u, all.size());  // (2,3) is reciprocal, and (3,4) sees nothing either way
  double sum = 0, size = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    sum += all[k].heat;
    if (k > 0) {
      EXPECT_GE(std::fabs(all[k - 1].heat), std::fabs(all[k].heat));
    }
    EXPECT_LT(all[k].i, all[k].j);
  }
  for (int i = 1; i <= s.n; ++i) size += std::fabs(HeatFlow(s.q.data(), s.area.data(), i));
  EXPECT_NEAR(Balance(s.n, s.area.data(), s.q.data(), nullptr), sum, 1.2e-7 * size);
  const std::vector<PairImbalance> two = WorstPairs(s.n, s.area.data(), s.T4.data(), s.F.data(), 2);
  ASSERT_EQ(2u, two.size());
  EXPECT_EQ(all[0].heat, two[0].heat);
  EXPECT_EQ(all[1].heat, two[1].heat);
}

// Over several tiles of the pair visit: the list is the one a plain sort of all pairs gives, and
// pairs of equal share come in pair order.
TEST(HeatBalance, WorstPairsOverManyTilesMatchAPlainSort) {
  const int n = 150;
  std::vector<float> areas(n), temperatures(n);
  std::vector<std::vector<float>> factors(n, std::vector<float>(n));
  for (int i = 0; i < n; ++i) {
    areas[i] = 1;
    temperatures[i] = i % 2 ? 400.0f : 300.0f;
    for (int j = 0; j < n; ++j) factors[i][j] = i < j ? 0.005f : 0.0f;  // every pair off by 0.005
  }
  const Surfaces ties(areas, temperatures, factors);
  const std::vector<PairImbalance> tied = WorstPairs(n, ties.area.data(), ties.T4.data(), ties.F.data(), 10);
  ASSERT_EQ(10u, tied.size());
  for (int k = 0; k < 10; ++k) {  // pairs of unlike parity: (1,2), (1,4), ..., (1,20)
    EXPECT_EQ(1, tied[k].i) << k;
    EXPECT_EQ(2 * (k + 1), tied[k].j) << k;
  }

  for (int i = 0; i < n; ++i) {
    temperatures[i] = 250.0f + static_cast<float>((i * 37) % 101);
    for (int j = 0; j < n; ++j) factors[i][j] = static_cast<float>((i * 13 + j * 29) % 97) * 1e-4f;
  }
  const Surfaces s(areas, temperatures, factors);
  std::vector<PairImbalance> all;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double ij = s.area[i] * static_cast<double>(s.F[i][j]), ji = s.area[j] * static_cast<double>(s.F[j][i]);
      const double heat = SIGMA * (static_cast<double>(s.T4[j]) - s.T4[i]) * (ij - ji);
      if (heat != 0) all.push_back({i, j, ij, ji, heat});
    }
  std::stable_sort(all.begin(), all.end(),
                   [](const PairImbalance& a, const PairImbalance& b) { return std::fabs(a.heat) > std::fabs(b.heat); });
  const std::vector<PairImbalance> worst = WorstPairs(n, s.area.data(), s.T4.data(), s.F.data(), 10);
  ASSERT_EQ(10u, worst.size());
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(all[k].i, worst[k].i) << k;
    EXPECT_EQ(all[k].j, worst[k].j) << k;
    EXPECT_EQ(all[k].heat, worst[k].heat) << k;
  }
}

}  // namespace
}  // namespace caldris
