#include "viewer/scene/v3chk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/scene/scene_fixtures.h"
#include "viewer/scene/sequence_reference.h"

namespace viewer {
namespace {

using testing::Capture;
using testing::Scene;

std::vector<int> allfront_of(Scene& scene) {
  scene.install();
  classify_front_sides(SRF3, XYZ);
  std::vector<int> flags;
  for (int i = 1; i <= _ntot; ++i) flags.push_back(SRF3[i].allfront);
  return flags;
}

TEST(FrontSides, ClosedBoxInwardAllFrontOutwardNone) {
  Scene inward, outward;
  inward.box({0, 0, 0}, {2, 3, 1}, true);
  outward.box({0, 0, 0}, {2, 3, 1}, false);
  EXPECT_EQ(allfront_of(inward), std::vector<int>(6, 1));
  EXPECT_EQ(allfront_of(outward), std::vector<int>(6, 0));
}

// A triangle in z = 0 facing +z and one lone vertex used by a second
// triangle far away; only the depth of that vertex below the plane matters,
// measured in the scene's tolerance, whatever the scene's unit and place.
TEST(FrontSides, ToleranceBehindThePlaneFollowsTheScene) {
  struct Case {
    float depth;  // in tolerances
    int expected;
  } cases[] = {{0.0f, 1}, {-0.5f, 1}, {-2.0f, 0}, {5.0f, 1}};
  for (double unit : {1e-6, 1.0, 1e3})
    for (double far : {0.0, 1e4}) {
      Scene probe;
      auto at = [&](double x, double y, double z) {
        return Vec3{static_cast<float>((x + far) * unit), static_cast<float>((y + 2 * far) * unit),
                    static_cast<float>(z * unit)};
      };
      probe.surface({probe.vertex(at(0, 0, 0)), probe.vertex(at(10, 0, 0)), probe.vertex(at(0, 10, 0))});
      probe.surface({probe.vertex(at(20, 20, 0)), probe.vertex(at(30, 20, 5)), probe.vertex(at(20, 30, 5))});
      probe.install();
      const SceneFrame frame = measure_scene(SRF3, XYZ);
      EXPECT_NEAR(frame.size, std::sqrt(30.0 * 30 * 2 + 25) * unit, 1e-3 * unit);
      EXPECT_LT(frame.tolerance, 1e-4 * frame.size);
      for (const Case& c : cases) {
        Scene scene;
        scene.surface({scene.vertex(at(0, 0, 0)), scene.vertex(at(10, 0, 0)), scene.vertex(at(0, 10, 0))},
                      {0, 0, 1});
        Vec3 lone = at(20, 20, 0);
        lone.z = static_cast<float>(c.depth * frame.tolerance);
        scene.surface({scene.vertex(lone), scene.vertex(at(30, 20, 5)), scene.vertex(at(20, 30, 5))});
        EXPECT_EQ(allfront_of(scene)[0], c.expected)
            << "depth " << c.depth << " tolerances, unit " << unit << ", far " << far;
      }
    }
}

// A lid 80 micrometres thick 50 micrometres above a die, in metres: the
// lid's underside sees the die below it, so it is ordered pairwise.
TEST(FrontSides, MicrometreGapsCount) {
  Scene scene;
  scene.box({0, 0, 0}, {1e-3f, 1e-3f, 2e-4f}, false);          // die
  scene.box({-1e-4f, -1e-4f, 2.5e-4f}, {1.1e-3f, 1.1e-3f, 3.3e-4f}, false);  // lid
  const std::vector<int> flags = allfront_of(scene);
  EXPECT_EQ(flags[10], 0);  // lid underside, facing down onto the die
  EXPECT_EQ(flags[5], 0);   // die top, facing up at the lid
}

// A surface with a coincident one facing the other way is not allfront:
// the pair must be ordered against each other (the side facing the viewer
// drawn last), which the fixed groups cannot do.
TEST(FrontSides, CoincidentOppositeSurfaceIsOrderedPairwise) {
  Scene plate_and_box;
  plate_and_box.quad({-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 1});
  plate_and_box.box({-1, -1, 0}, {1, 1, 1}, false);  // its bottom face lies on the plate
  EXPECT_EQ(allfront_of(plate_and_box)[0], 0);

  Scene plate_and_raised_box;
  plate_and_raised_box.quad({-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 1});
  plate_and_raised_box.box({-1, -1, 0.001f}, {1, 1, 1}, false);
  EXPECT_EQ(allfront_of(plate_and_raised_box)[0], 1);

  // The two sides of a thin wall on the same four vertices.
  Scene wall;
  const int a = wall.vertex({0, 0, 0}), b = wall.vertex({1, 0, 0}), c = wall.vertex({1, 0, 1}),
            d = wall.vertex({0, 0, 1});
  wall.surface({a, b, c, d});
  wall.surface({d, c, b, a});
  EXPECT_EQ(allfront_of(wall), (std::vector<int>{0, 0}));
}

TEST(FrontSides, SingleSurfaceAndUnusedVertices) {
  Scene scene;
  scene.vertex({0, 0, -100});  // used by no surface
  scene.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1});
  scene.vertex({3, 3, -50});
  EXPECT_EQ(allfront_of(scene), std::vector<int>{1});
}

// The classification through the tree of vertex boxes gives the flags of
// testing every surface against every vertex, also where many vertices lie
// on the planes tested (tiled floors and walls, coincident pairs), on scenes
// far from the origin and at small scales.
TEST(FrontSides, SameFlagsAsEverySurfaceAgainstEveryVertex) {
  struct Case {
    const char* what;
    Scene scene;
  };
  std::vector<Case> cases;
  cases.push_back({"box grid", testing::box_grid(12, 9)});
  cases.push_back({"scattered plates", testing::scattered_plates(400, 3)});
  const struct {
    const char* what;
    float offset, unit;
  } placements[] = {{"room", 0, 1}, {"far room", 20000, 1}, {"small room", 0, 1e-5f}, {"small room off 0", 1, 1e-5f}};
  for (const auto& placement : placements) {
    const float offset = placement.offset, unit = placement.unit;
    {
      // A room of tiles: floor, ceiling and walls tiled, inward; a table of
      // two boxes standing on the floor, one touching it, one raised by a
      // tolerance's width; a two-sided fin; a ring of wall plates.
      Scene room;
      auto at = [&](float x, float y, float z) { return Vec3{offset + unit * x, offset + unit * y, unit * z}; };
      for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
          room.quad(at(a, b, 0), at(a + 1, b, 0), at(a + 1, b + 1, 0), at(a, b + 1, 0), {0, 0, 1});
          room.quad(at(a, b, 8), at(a + 1, b, 8), at(a + 1, b + 1, 8), at(a, b + 1, 8), {0, 0, -1});
          room.quad(at(0, a, b), at(0, a + 1, b), at(0, a + 1, b + 1), at(0, a, b + 1), {1, 0, 0});
          room.quad(at(8, a, b), at(8, a + 1, b), at(8, a + 1, b + 1), at(8, a, b + 1), {-1, 0, 0});
          room.quad(at(a, 0, b), at(a + 1, 0, b), at(a + 1, 0, b + 1), at(a, 0, b + 1), {0, 1, 0});
          room.quad(at(a, 8, b), at(a + 1, 8, b), at(a + 1, 8, b + 1), at(a, 8, b + 1), {0, -1, 0});
        }
      room.box(at(1, 1, 0), at(2, 3, 1), false);
      room.box(at(5, 5, 1e-6f), at(6, 6, 2), false);
      const int p = room.vertex(at(4, 4, 0)), q = room.vertex(at(4, 6, 0)), r = room.vertex(at(4, 6, 3)),
                s = room.vertex(at(4, 4, 3));
      room.surface({p, q, r, s});
      room.surface({s, r, q, p});
      cases.push_back({placement.what, room});
    }
  }
  for (Case& c : cases) {
    c.scene.install();
    classify_front_sides(SRF3, XYZ);
    const std::vector<int> want = testing::reference_front_sides(SRF3, XYZ);
    int differ = 0, front = 0;
    for (int i = 1; i <= _ntot; ++i) {
      differ += SRF3[i].allfront != want[i];
      front += want[i];
    }
    EXPECT_EQ(0, differ) << c.what;
    if (std::string(c.what).find("room") != std::string::npos) {
      EXPECT_GT(front, 300) << c.what;  // most tiles; not those under the box or the fin
      EXPECT_LT(front, _ntot - 20) << c.what;
    }
  }
}

ViewMatrix accept(ViewPoint vp) {
  ViewMatrix M{};
  EXPECT_EQ(set_view(vp, M), 1);
  return M;
}

bool same(const ViewMatrix& a, const ViewMatrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

TEST(SetView, DefaultDirectionGivesWorldZUp) {
  reset_view_state();
  const ViewMatrix M = accept(DEFAULT_VIEW_POINT);
  EXPECT_NEAR(M.m[2][0], -0.7428, 1e-4);
  EXPECT_NEAR(M.m[2][1], -0.5571, 1e-4);
  EXPECT_NEAR(M.m[2][2], 0.3714, 1e-4);
  EXPECT_EQ(M.m[0][2], 0.0f);    // screen right stays horizontal
  EXPECT_GT(M.m[1][2], 0.9f);    // world z points up the screen
  for (int r = 0; r < 3; ++r)    // rows orthonormal
    for (int s = 0; s < 3; ++s) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += double(M.m[r][k]) * M.m[s][k];
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-6);
    }
  EXPECT_EQ(M.m[3][3], 1.0f);
  EXPECT_EQ(M.m[0][3], 0.0f);
}

TEST(SetView, SamePointMultipleAndOrigin) {
  reset_view_state();
  const ViewMatrix first = accept({-4, -3, 2});
  ViewMatrix M = first;
  EXPECT_EQ(set_view({-4, -3, 2}, M), 0);
  const ViewMatrix multiple = accept({-8, -6, 4});
  EXPECT_TRUE(same(first, multiple));

  Capture capture;
  const int errors = error_msg(MSG_COUNT, "", 0, "");
  ViewMatrix untouched = multiple;
  EXPECT_EQ(set_view({0, 0, 0}, untouched), -1);
  EXPECT_TRUE(same(untouched, multiple));
  EXPECT_EQ(error_msg(MSG_COUNT, "", 0, ""), errors + 1);
  EXPECT_EQ(capture.console().rfind("  View point at the origin (0,0,0) not permitted\n", 0), 0u);
  EXPECT_EQ(last_view_point().x, -8);
  EXPECT_EQ(set_view({-8, -6, 4}, M), 0);  // the refused point left the last one in place
}

TEST(SetView, AlongTheZAxis) {
  struct Case {
    ViewPoint vp;
    float up_y;  // world y as seen up the screen
    float toward_z;
  } cases[] = {{{0, 0, 7}, 1, 1}, {{0, 0, -7}, -1, -1}};
  for (const Case& c : cases) {
    reset_view_state();
    const ViewMatrix M = accept(c.vp);
    EXPECT_EQ(M.m[0][0], 1.0f);
    EXPECT_EQ(M.m[0][1], 0.0f);
    EXPECT_EQ(M.m[1][0], 0.0f);
    EXPECT_EQ(M.m[1][1], c.up_y);
    EXPECT_EQ(M.m[2][2], c.toward_z);
    EXPECT_EQ(std::fabs(M.m[1][2]), 0.0f);
  }
}

TEST(TransformVertices, AppliesTheRows) {
  reset_view_state();
  const ViewMatrix M = accept({3, 4, 0});
  Vec3 xyz[3] = {{}, {3, 4, 0}, {0, 0, 2}};
  Vec3 xyzt[3];
  transform_vertices(2, M, xyz, xyzt);
  EXPECT_NEAR(xyzt[1].x, 0, 1e-6);  // the view direction itself points at the viewer
  EXPECT_NEAR(xyzt[1].y, 0, 1e-6);
  EXPECT_NEAR(xyzt[1].z, 5, 1e-6);
  EXPECT_NEAR(xyzt[2].y, 2, 1e-6);  // world z up the screen
  EXPECT_NEAR(xyzt[2].z, 0, 1e-6);
}

// Bit for bit: view point (-4,-3,2) and vertices not exact in binary. The
// expected values were worked out apart from this code, with every stored
// quantity (direction, r, a, b, matrix entries, view-space coordinates, scale)
// rounded to float and the sums and products between them formed in double.
TEST(ViewTransform, PinnedBitForBit) {
  reset_view_state();
  const ViewMatrix M = accept({-4, -3, 2});
  const float rows[3][3] = {
      {0x1.333332p-1f, -0x1.99999ap-1f, 0.0f},
      {0x1.303e46p-2f, 0x1.c85d66p-3f, 0x1.db614cp-1f},
      {-0x1.7c4dd6p-1f, -0x1.1d3a6p-1f, 0x1.7c4dd6p-2f},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(M.m[r][c], rows[r][c]) << r << "," << c;

  Vec3 xyz[5] = {{}, {0.1f, 0.7f, 1.3f}, {-2.9f, 0.3f, 0.05f}, {1.7f, -1.1f, 2.6f},
                 {0.35f, 2.2f, -0.45f}};
  const Vec3 want[5] = {{},
                        {-0x1p-1f, 0x1.6488f8p+0f, 0x1.303e42p-6f},
                        {-0x1.fae148p+0f, -0x1.7f2808p-1f, 0x1.00b48ap+1f},
                        {0x1.e66666p+0f, 0x1.56460ep+1f, 0x1.434224p-2f},
                        {-0x1.8ccccep+0f, 0x1.6949f2p-3f, -0x1.a71698p+0f}};
  const ScreenPoint pixels[5] = {{}, {315, 175}, {118, 460}, {634, 4}, {175, 337}};
  Vec3 xyzt[5];
  ScreenPoint pt[5];
  transform_vertices(4, M, xyz, xyzt);
  fit_to_area(AREA_DRAW, 4, xyzt, pt);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(xyzt[j].x, want[j].x) << j;
    EXPECT_EQ(xyzt[j].y, want[j].y) << j;
    EXPECT_EQ(xyzt[j].z, want[j].z) << j;
    EXPECT_EQ(pt[j].x, pixels[j].x) << j;
    EXPECT_EQ(pt[j].y, pixels[j].y) << j;
  }
}

// Drawing area: pixel columns 112..639, rows 0..463.
TEST(FitToArea, FillsOneAxisAndCentresTheOther) {
  struct Case {
    const char* name;
    Vec3 a, b;
    ScreenPoint pa, pb;
  } cases[] = {
      {"wide", {0, 0, 0}, {10, 1, 0}, {116, 258}, {636, 206}},
      {"tall", {0, 0, 0}, {1, 10, 0}, {353, 460}, {399, 4}},
      {"zero x extent", {2, -1, 0}, {2, 1, 5}, {376, 460}, {376, 4}},
      {"zero y extent", {-1, 3, 0}, {1, 3, 0}, {116, 232}, {636, 232}},
      {"one spot", {1, 1, 1}, {1, 1, 1}, {376, 232}, {376, 232}},
  };
  for (const Case& c : cases) {
    Vec3 points[3] = {{}, c.a, c.b};
    ScreenPoint pt[3];
    fit_to_area(AREA_DRAW, 2, points, pt);
    EXPECT_EQ(pt[1].x, c.pa.x) << c.name;
    EXPECT_EQ(pt[1].y, c.pa.y) << c.name;
    EXPECT_EQ(pt[2].x, c.pb.x) << c.name;
    EXPECT_EQ(pt[2].y, c.pb.y) << c.name;
  }
  Vec2 flat[3] = {{}, {0, 0}, {10, 1}};
  ScreenPoint pt[3];
  fit_to_area(AREA_DRAW, 2, flat, pt);
  EXPECT_EQ(pt[2].x, 636);
  EXPECT_EQ(pt[2].y, 206);
}

TEST(SurfaceViewFields, CosineBoxAndEdgeOn) {
  Scene scene;
  scene.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1});   // faces up
  scene.quad({1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0});   // faces +x
  // First triangle nearly collinear: edge-on in every view.
  scene.surface({scene.vertex({0, 0, 0.5f}), scene.vertex({1, 0, 0.5f}),
                 scene.vertex({1.00001f, 0.00001f, 0.5f}), scene.vertex({0, 1, 0.5f})});
  scene.install();
  for (ViewPoint vp : {ViewPoint{0, -5, 0}, ViewPoint{-4, -3, 2}}) {
    reset_view_state();
    ViewMatrix M = accept(vp);
    std::vector<Vec3> xyzt(_nvrt + 1);
    transform_vertices(_nvrt, M, XYZ, xyzt.data());
    SRF3[3].hc = 42;
    surface_view_fields(SRF3, xyzt.data());
    const Vec3 d{M.m[2][0], M.m[2][1], M.m[2][2]};
    EXPECT_NEAR(SRF3[1].ctheta, d.z, 1e-6);
    EXPECT_EQ(SRF3[3].ctheta, 0.0f);
    EXPECT_EQ(SRF3[3].hc, 42.0f);
    for (int i = 1; i <= 2; ++i) {
      const SurfaceRecord3D& s = SRF3[i];
      for (int c = 0; c < s.nv; ++c) {
        const Vec3& p = xyzt[s.v[c]];
        EXPECT_NEAR(s.dc.x * p.x + s.dc.y * p.y + s.dc.z * p.z + s.hc, 0, 1e-5);
        EXPECT_TRUE(s.xmin <= p.x && p.x <= s.xmax && s.zmin <= p.z && p.z <= s.zmax);
      }
    }
  }
  reset_view_state();
  ViewMatrix M = accept({0, -5, 0});  // looking along +y: the +x face is seen edge-on
  std::vector<Vec3> xyzt(_nvrt + 1);
  transform_vertices(_nvrt, M, XYZ, xyzt.data());
  surface_view_fields(SRF3, xyzt.data());
  EXPECT_EQ(SRF3[2].ctheta, 0.0f);
}

}  // namespace
}  // namespace viewer
