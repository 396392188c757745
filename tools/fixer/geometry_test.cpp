#include "tools/fixer/geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace fendrel {
namespace {

using Quad = std::array<Vec3, 4>;

const Quad UNIT_SQUARE{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
const Quad RAISED_C{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.01f}, {0, 1, 0}}};
const Quad TWISTED{{{0, 0, 0}, {1, 0, 0.01f}, {1, 1, 0}, {0, 1, 0.01f}}};

Quad WithLift(float z) { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, z}, {0, 1, 0}}}; }

TEST(Planarity, WarpedOnlyAboveTheLimit) {
  struct Case {
    const char* what;
    Quad corner;
    bool warped;
  } cases[] = {
      {"unit square", UNIT_SQUARE, false},
      {"square in the tilted plane z = x", {{{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}}, false},
      {"large square far from the origin",
       {{{1000, 2000, 50}, {1010, 2000, 50}, {1010, 2010, 50}, {1000, 2010, 50}}}, false},
      {"corner lifted 7e-6: errors about 2.5e-6", WithLift(7e-6f), false},
      {"corner lifted 1e-5: errors about 3.5e-6", WithLift(1e-5f), true},
      {"corner lifted 0.01", RAISED_C, true},
      {"twisted", TWISTED, true},
      // Errors just below the limit (2.7989e-6, 2.7999e-6): rounding the corner normals or their
      // mean to single precision would push the largest over it.
      {"bent strip 0.75 wide", {{{0, 0, 0}, {0.75f, 0, 0.05f}, {0.75f, 1, 0.05000702f}, {0, 1, 0}}}, false},
      {"bent strip 0.25 wide", {{{0, 0, 0}, {0.25f, 0, 0.05f}, {0.25f, 1, 0.05000589f}, {0, 1, 0}}}, false},
  };
  for (const Case& c : cases) {
    Planarity test = TestPlanarity(c.corner, "s");
    EXPECT_EQ(c.warped, IsWarped(test)) << c.what;
    // P is the centroid, so the signed distances from the mean plane sum to zero.
    EXPECT_NEAR(0.0, test.error[0] + test.error[1] + test.error[2] + test.error[3], 1e-7) << c.what;
  }
}

TEST(Planarity, SquareWithRaisedCornerHasAlternatingErrorsOf3p5e3) {
  Planarity test = TestPlanarity(RAISED_C, "s");
  const float sign[4] = {1, -1, 1, -1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(sign[k] * test.error[k], 3.5e-3f) << k;
    EXPECT_LT(sign[k] * test.error[k], 3.55e-3f) << k;
  }
  EXPECT_FLOAT_EQ(0.5f, test.centroid.x);
  EXPECT_FLOAT_EQ(0.5f, test.centroid.y);
  EXPECT_FLOAT_EQ(0.0025f, test.centroid.z);
  EXPECT_EQ(0.0f, TestPlanarity(UNIT_SQUARE, "s").error[2]);
}

// Bit for bit, with corners not exact in binary. The expected values were worked out apart
// from this code: P from sums rounded to float after each addition (a sum in double rounded
// once would differ in x and z), the errors from double dot products over a float R.
TEST(Planarity, CentroidAndErrorsPinnedBitForBit) {
  const Quad corner{{{0.1f, 1.93f, 2.93f}, {2.9f, 0.47f, 0.44f}, {0.46f, 1.72f, 1.96f},
                     {0.37f, 0.16f, 0.45f}}};
  const Planarity test = TestPlanarity(corner, "s");
  EXPECT_EQ(0x1.ea3d7p-1f, test.centroid.x);
  EXPECT_EQ(0x1.11eb84p+0f, test.centroid.y);
  EXPECT_EQ(0x1.71eb84p+0f, test.centroid.z);
  const float error[4] = {0x1.fb1444p-4f, -0x1.27dc3ep-3f, 0x1.b695e6p-4f, -0x1.61f1acp-4f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(error[k], test.error[k]) << k;
}

TEST(Planarity, TwoWayCutRunsAlongTheLongerDiagonalAndAlongACOnATie) {
  struct Case {
    const char* what;
    Quad corner;
    bool along_bd;
  } cases[] = {
      {"a-c 2.0001 against b-d 2", RAISED_C, false},
      {"twisted: equal diagonals", TWISTED, false},
      {"unit square: equal diagonals", UNIT_SQUARE, false},
      {"kite with b-d longer", {{{4, 0, 0}, {6, 0, 0}, {6, 1, 0.2f}, {3, 2, 0}}}, true},
      // b-d longer by 1e-8 in its square: no tie, although single precision would round both to 2.
      {"b-d longer by a hair", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-4f}}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.along_bd, CutAlongBD(c.corner)) << c.what;
}

TEST(CornerNormal, UnitNormalByTheRightHandRule) {
  struct Case {
    Vec3 p, q, r, normal;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}},
      {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}},
      {{0, 0, 0}, {0, 300, 0}, {0, 300, 500}, {1, 0, 0}},
      {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {float(-M_SQRT1_2), 0, float(M_SQRT1_2)}},
  };
  for (const Case& c : cases) {
    Dir3 n = CornerNormal(c.p, c.q, c.r, "s");
    EXPECT_FLOAT_EQ(c.normal.x, n.x);
    EXPECT_FLOAT_EQ(c.normal.y, n.y);
    EXPECT_FLOAT_EQ(c.normal.z, n.z);
  }
}

TEST(CornerNormal, ZeroAreaCornerIsFatal) {
  EXPECT_EXIT(CornerNormal({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, "pinched"), testing::ExitedWithCode(2),
              "FATAL Vertices give invalid area, surface: pinched\n");
  EXPECT_EXIT(CornerNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, "flat"), testing::ExitedWithCode(2),
              "FATAL Vertices give invalid area, surface: flat\n");
}

}  // namespace
}  // namespace fendrel
