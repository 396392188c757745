// The picture check: the viewer's headless picture of real scenes against an
// independent per-pixel depth rendering of the same scene and view.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "viewer/scene/display_depth_render.h"
#include "viewer/scene/display_scenes.h"
#include "viewer/scene/display_testkit.h"

namespace disptest {
namespace {

struct View {
  int x, y, z;
};

// Views from above and below, from several sides, and along the z axis.
const View kViews[] = {{-4, -3, 2}, {5, -2, 3}, {2, 3, -5}, {0, 0, 7},
                       {0, 0, -7},  {-3, 4, 1}, {1, -6, 0}};

std::string view_text(const View& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// Draws everything (fields 0-2 passed over, field 3 accepted) and ends when
// the key script runs out, writing the picture then.
// A file given is shown as it is; otherwise the scene is written out.
Picture viewer_picture(const TempDir& dir, const Scene& scene, const View& v,
                       const std::string& file) {
  if (file.empty()) write_file(dir.file("scene.vs"), geometry_text(scene));
  std::remove(dir.file("picture.png").c_str());
  RunResult r = run_glarion(dir, {"--headless", "--view", view_text(v), "--keys",
                                  "Down Down Down Enter", "--picture", "picture.png",
                                  "--sequence", "sequence.txt", file.empty() ? "scene.vs" : file});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  return read_picture(dir.file("picture.png"));
}

// most_background: the largest share of background pixels that still shows
// the scene (a wall seen nearly edge-on covers little).
void check_scene(const Scene& scene, const std::string& file = "", double most_background = 0.9) {
  TempDir dir;
  for (const View& v : kViews) {
    SCOPED_TRACE("view " + view_text(v));
    Picture got = viewer_picture(dir, scene, v, file);
    ASSERT_TRUE(got.ok());
    DepthPicture want = depth_render(scene, v.x, v.y, v.z);
    Agreement a = compare_interior(got, want);
    EXPECT_GT(a.compared, 528 * 464 / 2);
    EXPECT_GE(a.fraction(), 0.995) << a.agreeing << " of " << a.compared << " interior pixels agree";
    // The picture really shows the scene: more than the background.
    EXPECT_LT(drawing_area_count(got, 11), 528 * 464 * most_background);
  }
}

TEST(PictureCheck, ClosedRoomWithWindowAndBlock) { check_scene(closed_room()); }
TEST(PictureCheck, OpenRoomShowsTheBlockInside) { check_scene(open_room()); }
TEST(PictureCheck, TiltedPlates) { check_scene(tilted_plates()); }

// Through the reader: a door leaf on a door mask on a wall (M and S lines
// with bases), and fins made of two coincident surfaces facing opposite
// ways, seen face-on from the axis views.
TEST(PictureCheck, DoorOnAMaskAndTwoSidedFins) {
  const Placement origin{"at the origin", 1, {0, 0, 0}};
  check_scene(door_in_wall(origin), "", 0.97);
  check_scene(two_sided_fins(origin));
}

// Through the reader and the viewer's own drawing run, a model at surveyed
// coordinates near (10000, 20000): the run orders in the scene's own frame
// (the order test calls the ordering in its own process and frame).
TEST(PictureCheck, ModelFarFromTheOrigin) {
  const Placement surveyed{"surveyed", 1, {10000, 20000, 0}};
  check_scene(door_in_wall(surveyed), "", 0.97);
  check_scene(two_sided_fins(surveyed));
}

// At map coordinates (an easting near 512 km, a northing near 4012 km) a
// float of the world's view space resolves a quarter of a metre, while the
// model's own coordinates are exact there: its picture must still come out
// as at the origin.
TEST(PictureCheck, ModelAtMapCoordinates) {
  check_scene(door_in_wall({"map coordinates", 1, {512000, 4012000, 0}}), "", 0.97);
}

// The 3-D vertex-form examples that come with the viewer.
TEST(PictureCheck, ExampleModels) {
  for (const char* name : {"Glarion-room.vs", "Glarion-openroom.vs", "Glarion-louvres.vs"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(SOURCE_DIR) + "/examples/" + name;
    Scene scene = scene_of_vertex_form(read_file(path));
    ASSERT_FALSE(scene.surfaces.empty());
    check_scene(scene, path);
  }
  std::string shapes = std::string(SOURCE_DIR) + "/examples/Glarion-shapes.vs";
  SCOPED_TRACE("Glarion-shapes.vs");
  Scene scene = scene_of_shape_form(read_file(shapes));
  ASSERT_EQ(5u, scene.surfaces.size());
  check_scene(scene, shapes);
}

// The reference itself must tell a wrong order from a right one: the same
// picture with the block drawn behind the floor disagrees clearly.
TEST(PictureCheck, DepthPictureRejectsAWrongOrder) {
  Scene scene = open_room();
  DepthPicture want = depth_render(scene, -4, -3, 2);
  Scene floor_only = scene;
  floor_only.surfaces.resize(1);
  floor_only.vertices = scene.vertices;
  DepthPicture floor = depth_render(floor_only, -4, -3, 2);
  Picture fake;
  fake.pixels.assign(640 * 480, 11);
  for (int k = 0; k < 640 * 480; ++k)
    if (want.colour[k] >= 0) fake.pixels[k] = static_cast<std::uint8_t>(want.colour[k]);
  // Paint the floor over everything where it lies, as a wrong order would.
  for (int k = 0; k < 640 * 480; ++k)
    if (floor.colour[k] >= 0 && floor.colour[k] != 11) fake.pixels[k] = static_cast<std::uint8_t>(floor.colour[k]);
  EXPECT_LT(compare_interior(fake, want).fraction(), 0.995);
}

}  // namespace
}  // namespace disptest
