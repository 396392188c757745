// The display sequence on the kinds of model analysts build (curved bodies
// of many facets, subsurfaces on masks, two-sided thin walls, micrometre and
// kilometre scales, coordinates far from the origin, surfaces seen nearly
// edge-on), each placed four ways and seen from eleven directions: the
// painter's picture of the sequence against the independent depth picture.
// The viewer's scene code runs in this process; the picture is painted with
// the viewer's own span rule and shades.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/scene/display_depth_render.h"
#include "viewer/scene/display_scenes.h"
#include "viewer/console/grcons.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/draw_fill.h"
#include "viewer/scene/scene_fixtures.h"
#include "viewer/scene/sequence.h"
#include "viewer/scene/v3chk.h"

namespace disptest {
namespace {

using viewer::ScreenPoint;
using viewer::SurfaceRecord3D;
using viewer::Vec3;

// The six axis directions, from below, oblique, and far away.
const viewer::ViewPoint kViews[] = {{1, 0, 0},    {-1, 0, 0},     {0, 1, 0},    {0, -1, 0},
                                    {0, 0, 1},    {0, 0, -1},     {2, 3, -5},   {-4, -3, 2},
                                    {1000, 0, 0}, {10000, 1, 1},  {1, 1, 10000}};

// As built, moved far from the origin, scaled down (features of micrometres)
// and scaled up to kilometres far from the origin.
const Placement kPlacements[] = {{"at the origin", 1, {0, 0, 0}},
                                 {"moved far", 1, {10000, 20000, 0}},
                                 {"micrometres", 1e-4, {0, 0, 0}},
                                 {"kilometres far", 1e3, {10000, 20000, 0}}};

// The scene in the viewer's run-wide arrays, with the fields the reader
// derives. (Far from the origin, single precision leaves small facets
// warped beyond the reader's flatness limit; its messages are not wanted
// here, the order must cope with such facets.)
viewer::testing::Scene viewer_scene(const Scene& scene) {
  viewer::testing::Capture quiet;
  viewer::testing::Scene out;
  for (const Point3& p : scene.vertices)
    out.vertex({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  for (const SceneSurface& s : scene.surfaces) {
    std::vector<int> corners(s.v, s.v + (s.v[3] ? 4 : 3));
    const int nr = out.surface(corners, {0, 0, 0}, s.base);
    out.srf[nr].type = s.kind == 'M' ? viewer::MASK : s.kind == 'O' ? viewer::OBSO : out.srf[nr].type;
  }
  return out;
}

struct Drawing {
  Picture picture;
  std::string messages;
};

// Classification, view, sequence, then every surface filled in sequence
// order with the viewer's spans (outlines lie on edges, which the comparison
// leaves out).
Drawing viewer_drawing(viewer::testing::Scene scene, viewer::ViewPoint vp) {
  using namespace viewer;
  scene.install();
  viewer::testing::Capture capture;
  Drawing out;
  classify_front_sides(SRF3, XYZ);
  reset_view_state();
  ViewMatrix M{};
  set_view(vp, M);
  std::vector<Vec3> xyzt(_nvrt + 1);
  std::vector<ScreenPoint> pt(_nvrt + 1);
  std::vector<std::int32_t> seq(_ntot + 2);
  transform_vertices(_nvrt, M, XYZ, xyzt.data(), scene_frame);
  fit_to_area(AREA_DRAW, _nvrt, xyzt.data(), pt.data());
  try {
    order_surfaces(SRF3, xyzt.data(), seq.data());
  } catch (const ProgramExit&) {
    out.messages = capture.console() + "(the run ended)\n";
    return out;
  }
  out.picture.pixels.assign(640 * 480, 0);
  const ClipRect area{112, 0, 639, 463};
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x) out.picture.pixels[y * 640 + x] = 11;
  for (int i = 1; i <= _ntot; ++i) {
    const SurfaceRecord3D& s = SRF3[seq[i]];
    if (s.ctheta == 0) continue;
    ScreenPoint points[5];
    surface_points(s, pt.data(), points);
    const auto colour = static_cast<std::uint8_t>(shade_colour(s.ctheta));
    clipped_polygon_spans(
        s.nv, points, area,
        [&](int y, int x1, int x2) {
          for (int x = x1; x <= x2; ++x) out.picture.pixels[y * 640 + x] = colour;
        },
        [] { throw std::runtime_error("open outline"); });
  }
  out.messages = capture.console();
  return out;
}

std::string view_text(const viewer::ViewPoint& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// Every placement and view of one model: no message, and at least 99.5 % of
// the interior pixels as in the depth picture.
void check_model(Scene (*build)(const Placement&), const std::vector<Placement>& placements) {
  int cases = 0;
  for (const Placement& at : placements) {
    const Scene scene = build(at);
    const viewer::testing::Scene installed = viewer_scene(scene);
    for (const viewer::ViewPoint& v : kViews) {
      SCOPED_TRACE(std::string(at.name) + ", view " + view_text(v));
      const Drawing got = viewer_drawing(installed, v);
      EXPECT_EQ(got.messages, "");
      if (!got.picture.ok()) continue;
      const DepthPicture want = depth_render(scene, v.x, v.y, v.z);
      const Agreement a = compare_interior(got.picture, want);
      EXPECT_GT(a.compared, 528 * 464 / 4);
      EXPECT_GE(a.fraction(), 0.995) << a.agreeing << " of " << a.compared << " interior pixels agree";
      ++cases;
    }
  }
  EXPECT_EQ(cases, static_cast<int>(placements.size() * std::size(kViews)));
}

const std::vector<Placement> kEveryPlacement(std::begin(kPlacements), std::end(kPlacements));

TEST(DisplayOrder, TankWithFanTop) { check_model(tank, kEveryPlacement); }
TEST(DisplayOrder, SphereOnAPlate) { check_model(sphere_on_plate, kEveryPlacement); }
TEST(DisplayOrder, DoorLeafOnAMaskOnAWall) { check_model(door_in_wall, kEveryPlacement); }
TEST(DisplayOrder, TwoSidedFins) { check_model(two_sided_fins, kEveryPlacement); }
TEST(DisplayOrder, OverhangAndFinsNearlyEdgeOn) { check_model(overhang_and_fins, kEveryPlacement); }

// Already in micrometres: a metre's offset is far for it, kilometres large.
TEST(DisplayOrder, ChipPackageInMetres) {
  check_model(chip_package, {{"at the origin", 1, {0, 0, 0}},
                             {"on a board 2 m away", 1, {1, 2, 0.5}},
                             {"scaled to millimetres", 1e3, {0, 0, 0}},
                             {"scaled up, far", 1e6, {10, 20, 0}}});
}

// Surveyed coordinates near (10000, 20000), and the same site moved to the
// origin, shrunk to a model and grown a thousandfold.
TEST(DisplayOrder, SiteFarFromTheOrigin) {
  check_model(site, {{"surveyed", 1, {10000, 20000, 0}},
                     {"at the origin", 1, {0, 0, 0}},
                     {"model of micrometres", 1e-4, {0, 0, 0}},
                     {"kilometres far", 1e3, {10000, 20000, 0}}});
}

}  // namespace
}  // namespace disptest
