#include "viewer/scene/ovrlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "viewer/scene/scene_fixtures.h"

namespace viewer {
namespace {

using Points = std::vector<PolyPoint>;

// Clockwise in x-right, y-up axes.
Points square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override { poly_kernel_create(); }
  void TearDown() override { poly_kernel_destroy(); }

  Polygon* make(const Points& p) {
    poly_result_tail() = nullptr;
    poly_make(static_cast<int>(p.size()), p.data());
    return poly_result_tail();
  }
  // overlap(P, Q) with the region's points (empty when there is none).
  int test(const Points& p, const Points& q, Points* region = nullptr) {
    Polygon* P = make(p);
    Polygon* Q = make(q);
    poly_result_tail() = nullptr;
    const int result = overlap(P, Q);
    if (result) {
      Polygon* R = poly_result_tail();
      EXPECT_NE(R, nullptr);
      const PolyVertex* v = R->first;
      for (int i = 0; i < R->count; ++i, v = v->next)
        if (region) region->push_back({v->x, v->y});
      EXPECT_EQ(v, R->first);  // the ring closes after count vertices
      last_area = R->area;
      poly_free_list(R);
    }
    return result;
  }
  float last_area = 0;
};

TEST_F(Kernel, MakeStoresEdgeLinesAndArea) {
  Polygon* P = make(square(0, 0, 2, 3));
  EXPECT_EQ(P->count, 4);
  EXPECT_FLOAT_EQ(P->area, 6);
  const PolyVertex* v = P->first;
  for (int i = 0; i < 4; ++i, v = v->next) {
    const PolyVertex* n = v->next;
    EXPECT_EQ(n->A * n->x + n->B * n->y + n->C, 0);   // its edge ends at it
    EXPECT_EQ(n->A * v->x + n->B * v->y + n->C, 0);   // and starts at the previous vertex
    EXPECT_LT(v->A * 1 + v->B * 1.5f + v->C, 0);      // the centre is inside every edge
  }
}

TEST_F(Kernel, OverlapCases) {
  struct Case {
    const char* name;
    Points p, q;
    int expected;
    float area;
  } cases[] = {
      {"shared edge", square(0, 0, 1, 1), square(1, 0, 2, 1), 0, 0},
      {"apart", square(0, 0, 1, 1), square(3, 3, 4, 4), 0, 0},
      {"corner crossing", square(0, 0, 2, 2), square(1, 1, 3, 3), 1, 1},
      {"q inside p", square(0, 0, 4, 4), square(1, 1, 2, 3), 1, 2},
      {"p inside q", square(1, 1, 2, 3), square(0, 0, 4, 4), 1, 2},
      {"identical", square(0, 0, 1, 1), square(0, 0, 1, 1), 1, 1},
      // Q crosses P's left edge by 1e-7, less than the tolerance 1e-6.
      {"sliver under tolerance", square(0, 0, 1, 1), square(-1, 0, 1e-7f, 1), 0, 0},
      {"triangle over square", square(0, 0, 2, 2), {{1, 1}, {1, 5}, {5, 1}}, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test(c.p, c.q), c.expected) << c.name;
    if (c.expected) {
      EXPECT_FLOAT_EQ(last_area, c.area) << c.name;
    }
  }
}

TEST_F(Kernel, RegionEqualsTheInnerPolygon) {
  Points region;
  const Points inner{{1, 1}, {1.5f, 3}, {2, 1}};
  ASSERT_EQ(test(square(0, 0, 4, 4), inner, &region), 1);
  EXPECT_EQ(region.size(), inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    EXPECT_EQ(region[i].x, inner[i].x);
    EXPECT_EQ(region[i].y, inner[i].y);
  }
}

// Polygons that only touch do not overlap: a region that shrinks to a line or
// a point, or to a sliver no wider than the tolerance (1e-6 by default).
TEST_F(Kernel, TouchingIsNoOverlap) {
  struct Case {
    const char* name;
    Points p, q;
    int expected;
  } cases[] = {
      {"through to a segment", square(0, 0, 1, 1), {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, 0},
      {"shared corner", square(0, 0, 1, 1), square(1, 1, 2, 2), 0},
      {"sliver 5e-7 wide", square(0, 0, 1, 1), square(-1, 0, 5e-7f, 1), 0},
      {"sliver 1e-5 wide", square(0, 0, 1, 1), square(-1, 0, 1e-5f, 1), 1},
      {"triangles sharing an edge, crossing by rounding",
       {{0, 0}, {0.3f, 1}, {1, 0}}, {{0.3f, 1}, {0, 0}, {-1, 1.0000001f}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(test(c.p, c.q), c.expected) << c.name;
}

// The edge lines are distances: normalised whatever the polygon's size, so
// that the tolerance means one length on every edge.
TEST_F(Kernel, EdgeLinesAreUnitLength) {
  for (float size : {1e-6f, 1.0f, 3e4f}) {
    Polygon* P = make({{0, 0}, {0.3f * size, size}, {size, 0}});
    const PolyVertex* v = P->first;
    for (int i = 0; i < 3; ++i, v = v->next)
      EXPECT_NEAR(std::hypot(double(v->A), double(v->B)), 1.0, 1e-6) << size;
  }
}

TEST_F(Kernel, RecordsAreRecycled) {
  Polygon* P = make(square(0, 0, 2, 2));
  Polygon* Q = make(square(1, 1, 3, 3));
  const PolyVertex* first_region_vertex = nullptr;
  for (int round = 0; round < 50; ++round) {
    poly_result_tail() = nullptr;
    ASSERT_EQ(overlap(P, Q), 1);
    Polygon* R = poly_result_tail();
    if (round == 0) first_region_vertex = R->first;
    EXPECT_EQ(R->first, first_region_vertex);
    poly_free_list(R);
  }
}

TEST(PolyMerge, NearPointsBecomeTheirMidpoint) {
  const float t = 2.384185791015625e-07f;
  struct Case {
    const char* name;
    Points in, out;
  } cases[] = {
      {"distinct", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"pair in the middle", {{0, 0}, {1, 0}, {1, 1e-7f}, {0, 1}}, {{0, 0}, {1, 5e-8f}, {0, 1}}},
      {"first close to last", {{0, 1e-7f}, {1, 0}, {0, 1}, {0, 0}},
       {{0, 5e-8f}, {1, 0}, {0, 1}, {0, 0}}},
      {"all one spot", {{2, 2}, {2, 2}}, {{2, 2}}},
      // The gap 2^-22 + 2^-46 - 2^-60 is just above t, though in single
      // precision it would round down to t itself.
      {"gap just above t between points of very different size",
       {{0x1.0004p-46f, 0}, {0x1.000002p-22f, 0}, {0, 1}},
       {{0x1.0004p-46f, 0}, {0x1.000002p-22f, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    PolyPoint out[MAXNVT];
    const int m = poly_merge(out, c.in.data(), static_cast<int>(c.in.size()), t);
    ASSERT_EQ(m, static_cast<int>(c.out.size())) << c.name;
    for (int i = 0; i < m; ++i) {
      EXPECT_FLOAT_EQ(out[i].x, c.out[i].x) << c.name << " " << i;
      EXPECT_FLOAT_EQ(out[i].y, c.out[i].y) << c.name << " " << i;
    }
  }
}

// An 11-gon cut by one edge would need 12 vertices: fatal.
TEST_F(Kernel, TooManyVerticesIsFatal) {
  Points q;
  for (int i = 0; i < 11; ++i) {
    const double a = -2 * 3.14159265358979 * i / 11;  // clockwise
    q.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
  }
  testing::Capture capture;
  EXPECT_THROW(test(square(-2, -2, 0.9f, 2), q), ProgramExit);
  EXPECT_EQ(capture.console().rfind(" Parameter MAXNVT too small\n", 0), 0u);
}

}  // namespace
}  // namespace viewer
