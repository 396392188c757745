// Pieces of the exploring aids: clipped fills and lines never reach outside the
// drawing area, the flatness test agrees with the splitting tool's, and the
// orbit turns the view point as a drag says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/fixer/geometry.h"
#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/draw_fill.h"
#include "viewer/scene/draw_testing.h"
#include "viewer/scene/explore.h"

namespace viewer {
namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> pixels_of(std::vector<ScreenPoint> pts, const ClipRect* clip) {
  pts.push_back(pts.front());
  std::set<Pixel> out;
  auto sink = [&](int y, int x1, int x2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.insert({x, y});
  };
  auto odd = [] { throw std::runtime_error("odd"); };
  const int n = static_cast<int>(pts.size()) - 1;
  if (clip)
    clipped_polygon_spans(n, pts.data(), *clip, sink, odd);
  else
    polygon_spans(n, pts.data(), sink, odd);
  return out;
}

// Inside the rectangle the clipped fill is the plain fill; across its edges
// it is the plain fill's pixels that lie inside (the rows computed afresh
// may differ by a pixel at an edge), and nothing outside.
TEST(ClippedFill, IsThePlainFillCutToTheRectangle) {
  const ClipRect clip{112, 0, 639, 463};
  const std::vector<std::vector<ScreenPoint>> polygons = {
      {{200, 100}, {300, 120}, {280, 300}, {150, 250}},  // inside
      {{50, 50}, {400, 10}, {500, 200}, {90, 400}},       // across the left edge
      {{500, -80}, {700, 100}, {600, 500}, {300, 470}},   // across right, top and bottom
  };
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    const std::set<Pixel> plain = pixels_of(polygons[k], nullptr);
    const std::set<Pixel> cut = pixels_of(polygons[k], &clip);
    std::set<Pixel> expected;
    for (const Pixel& p : plain)
      if (clip.contains(p.first, p.second)) expected.insert(p);
    for (const Pixel& p : cut) EXPECT_TRUE(clip.contains(p.first, p.second)) << "polygon " << k;
    if (k == 0) {
      EXPECT_EQ(plain, cut);
    }
    std::size_t differing = 0;
    for (const Pixel& p : expected) differing += !cut.count(p);
    for (const Pixel& p : cut) differing += !expected.count(p);
    EXPECT_LE(differing, 4 * 464u) << "polygon " << k;  // at most a pixel per row and edge
    EXPECT_GT(cut.size(), 1000u) << "polygon " << k;
  }
  // One that covers the rectangle many times over fills it, row by row.
  EXPECT_EQ(528u * 464u, pixels_of({{-5000, -3000}, {6000, -2000}, {7000, 9000}, {-4000, 8000}}, &clip).size());
  EXPECT_TRUE(pixels_of({{-900, -900}, {-800, -900}, {-850, -800}}, &clip).empty());
}

// The console on the headless backend, in a scratch folder of its own.
class Drawing : public testing::HeadlessScreen {
 protected:
  Drawing() : HeadlessScreen("explore_test") {}
};

// A surface reaching far beyond the drawing area is filled and outlined up to
// its edges and leaves the panel and the prompt line as they were, even with
// the panel selected (as a status text leaves it).
TEST_F(Drawing, ASurfaceFarOutsideIsCutAtTheDrawingArea) {
  std::vector<std::uint8_t> before(plat::frame(), plat::frame() + 640 * 480);
  std::vector<ScreenPoint> pt{{0, 0}, {-3000, -2000}, {400, -1500}, {2500, 3000}, {90, 300}};
  SurfaceRecord3D srf[2] = {};
  srf[1].nr = 1;
  srf[1].nv = 4;
  for (int c = 0; c < 4; ++c) srf[1].v[c] = c + 1;
  srf[1].ctheta = 0.55f;
  gr_select_area(AREA_PANEL);
  draw_surface_3d(1, srf, pt.data(), DRAW_ALL);
  const std::uint8_t* f = plat::frame();
  int drawn = 0, outline = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in_area = x >= 112 && y < 464;
      if (!in_area && before[y * 640 + x] != f[y * 640 + x]) FAIL() << "drawn outside at " << x << "," << y;
      drawn += in_area && f[y * 640 + x] == 5;
      outline += in_area && f[y * 640 + x] == OUTLINE_COLOUR;
    }
  EXPECT_GT(drawn, 50000);
  EXPECT_GT(outline, 100) << "the edges that cross the area are drawn";
}

std::array<fendrel::Vec3, 4> corners(const Vec3 (&q)[4]) {
  std::array<fendrel::Vec3, 4> c;
  for (int k = 0; k < 4; ++k) c[k] = {q[k].x, q[k].y, q[k].z};
  return c;
}

// The viewer's flatness colour marks exactly what Fendrel would split.
TEST(Flatness, AgreesWithTheSplittingTool) {
  const Vec3 cases[][4] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-4f}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 2e-6f}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-5f}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 6e-6f}, {0, 1, 0}},
      {{2, 3, 1}, {4.5f, 3.2f, 1.1f}, {4.4f, 6, 1.3f}, {2.1f, 5.9f, 1.2f}},
      {{10, 0, 0}, {10, 3, 0}, {10, 3, 2.5f}, {10.0001f, 0, 2.5f}},
      {{100, 100, 100}, {101, 100, 100}, {101, 101, 100}, {100, 101, 100.00001f}},
  };
  int warped = 0;
  for (const auto& q : cases) {
    const bool fendrel_splits = fendrel::IsWarped(fendrel::TestPlanarity(corners(q), "q"));
    EXPECT_EQ(fendrel_splits, quad_is_warped(q[0], q[1], q[2], q[3])) << q[2].z << " " << q[3].x;
    warped += fendrel_splits;
  }
  EXPECT_GE(warped, 3);
  EXPECT_LE(warped, 6);
  EXPECT_EQ(fendrel::PLANAR_LIMIT, FLAT_LIMIT);
  // A corner without area cannot be tested: it counts as not flat.
  EXPECT_TRUE(quad_is_warped({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}));
}

TEST(Orbit, TurnsTheViewPointAsTheDragSays) {
  struct Case {
    ViewPoint from;
    int dx, dy;
    ViewPoint to;
  } cases[] = {
      {{1000, 0, 0}, 0, 0, {1000, 0, 0}},
      {{1000, 0, 0}, -180, 0, {0, 1000, 0}},      // 90 degrees: left drag turns the model left
      {{0, -2000, 0}, 180, 0, {-2000, 0, 0}},
      {{1000, 0, 0}, 0, 60, {866, 0, 500}},        // 30 degrees up
      {{1000, 0, 0}, 0, 400, {17, 0, 1000}},       // never past 89 degrees
      {{-4, -3, 2}, 0, 0, {-743, -557, 371}},      // made 1000 long
      {{9000, 9000, 9000}, 0, 0, {5774, 5774, 5774}},  // at most 10000 long
  };
  for (const Case& c : cases) {
    const ViewPoint got = orbit(c.from, c.dx, c.dy);
    EXPECT_TRUE(got.x == c.to.x && got.y == c.to.y && got.z == c.to.z)
        << c.from.x << "," << c.from.y << "," << c.from.z << " by " << c.dx << "," << c.dy << " gave "
        << got.x << "," << got.y << "," << got.z;
  }
}

}  // namespace
}  // namespace viewer
