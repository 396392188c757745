// Exploring a model end to end: the viewer's headless pictures with
// back faces hidden, zoomed, panned and turned by the mouse against the
// depth picture taught the same options; a pick's bottom line; each colour
// mode; and the keys F2-F4 giving the pictures of their options.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "viewer/scene/display_depth_render.h"
#include "viewer/scene/display_scenes.h"
#include "viewer/scene/display_testkit.h"

namespace disptest {
namespace {

constexpr const char* kDrawAll = "Down Down Down Enter ";  // field 3 accepted

struct View {
  int x, y, z;
};

std::string text_of(const View& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

struct Model {
  std::string name;
  Scene scene;
  std::string file;  // "" = the scene written out
};

std::vector<Model> models() {
  std::vector<Model> m = {{"closed room with table and window", closed_room_with_table(), ""},
                          {"closed room with block", closed_room(), ""}};
  for (const char* name : {"Glarion-room.vs", "Glarion-openroom.vs", "Glarion-louvres.vs"}) {
    const std::string path = std::string(SOURCE_DIR) + "/examples/" + name;
    m.push_back({name, scene_of_vertex_form(read_file(path)), path});
  }
  const std::string shapes = std::string(SOURCE_DIR) + "/examples/Glarion-shapes.vs";
  m.push_back({"Glarion-shapes.vs", scene_of_shape_form(read_file(shapes)), shapes});
  return m;
}

// Runs the viewer on the model with the keys and options; returns the picture
// taken when the script has run out.
Picture run_picture(const TempDir& dir, const Model& m, const std::string& keys,
                    std::vector<std::string> options) {
  if (m.file.empty()) write_file(dir.file("scene.vs"), geometry_text(m.scene));
  std::remove(dir.file("picture.png").c_str());
  std::vector<std::string> args{"--headless", "--keys", keys, "--picture", "picture.png"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(m.file.empty() ? "scene.vs" : m.file);
  RunResult r = run_glarion(dir, args);
  EXPECT_EQ(0, r.status) << r.out << r.err;
  return read_picture(dir.file("picture.png"));
}

void expect_agreement(const Picture& got, const DepthPicture& want) {
  ASSERT_TRUE(got.ok());
  const Agreement a = compare_interior(got, want);
  EXPECT_GT(a.compared, 528 * 464 / 3);
  EXPECT_GE(a.fraction(), 0.995) << a.agreeing << " of " << a.compared << " interior pixels agree";
}

const View kViews[] = {{-4, -3, 2}, {5, -2, 3}, {2, 3, -5}, {-3, 4, 1}};

// Seen from outside, a closed room with back faces hidden shows what is inside.
TEST(ExplorePicture, HiddenBackFacesAgreeWithTheDepthPicture) {
  TempDir dir;
  DepthOptions o;
  o.hide_back = true;
  for (const Model& m : models())
    for (const View& v : kViews) {
      SCOPED_TRACE(m.name + " from " + text_of(v));
      Picture got = run_picture(dir, m, kDrawAll, {"--hide-back", "--view", text_of(v)});
      expect_agreement(got, depth_render(m.scene, v.x, v.y, v.z, o));
    }
}

TEST(ExplorePicture, ClosedRoomFromOutsideShowsTheTableOnlyWithBackFacesHidden) {
  TempDir dir;
  const Model m{"table", closed_room_with_table(), ""};
  Picture shown = run_picture(dir, m, kDrawAll, {});
  Picture hidden = run_picture(dir, m, kDrawAll, {"--hide-back"});
  ASSERT_TRUE(shown.ok() && hidden.ok());
  // From (-4,-3,2) the whole room is behind its own back faces: all black.
  EXPECT_GT(drawing_area_count(shown, 0), drawing_area_count(hidden, 0) + 10000);
  // The table's faces (obstructions facing out) are greys; the walls inside too.
  EXPECT_EQ(0, drawing_area_count(hidden, 0));
}

// Zoom and centre by option, zoom about the pointer by the wheel, and pans
// by both drags: the same as the depth picture zoomed and shifted alike.
TEST(ExplorePicture, ZoomedAndPannedAgreeWithTheDepthPicture) {
  TempDir dir;
  for (const Model& m : models()) {
    SCOPED_TRACE(m.name);
    // The model's middle, and a point a quarter of the way to its first vertex.
    double c[3] = {0, 0, 0};
    for (const Point3& p : m.scene.vertices) c[0] += p.x, c[1] += p.y, c[2] += p.z;
    for (double& k : c) k /= static_cast<double>(m.scene.vertices.size());
    const Point3& p1 = m.scene.vertices[0];
    const double q[3] = {0.75 * c[0] + 0.25 * p1.x, 0.75 * c[1] + 0.25 * p1.y, 0.75 * c[2] + 0.25 * p1.z};
    char centre[96];
    std::snprintf(centre, sizeof centre, "%.9g,%.9g,%.9g", q[0], q[1], q[2]);
    DepthOptions zoomed;
    zoomed.zoom = 2.5;
    zoomed.has_centre = true;
    for (int k = 0; k < 3; ++k) zoomed.centre[k] = q[k];
    expect_agreement(run_picture(dir, m, kDrawAll, {"--zoom", "2.5", "--centre", centre}),
                     depth_render(m.scene, -4, -3, 2, zoomed));
    // Three notches about (300, 200): pixel P + z (X - P) of the fitted X.
    DepthOptions wheel;
    wheel.zoom = 1.25 * 1.25 * 1.25;
    wheel.shift_x = (300 - 376) * (1 - wheel.zoom);
    wheel.shift_y = (200 - 232) * (1 - wheel.zoom);
    expect_agreement(run_picture(dir, m, std::string(kDrawAll) + "wheel:300,200:3", {"--hide-back"}),
                     [&] {
                       wheel.hide_back = true;
                       return depth_render(m.scene, -4, -3, 2, wheel);
                     }());
    // Two pans, one with each binding, after zooming by option.
    DepthOptions panned = zoomed;
    panned.shift_x = 40 - 25;
    panned.shift_y = -30 + 12;
    expect_agreement(
        run_picture(dir, m, std::string(kDrawAll) + "drag:300,300:340,270:middle drag:400,100:375,112:shift-left",
                    {"--zoom", "2.5", "--centre", centre}),
        depth_render(m.scene, -4, -3, 2, panned));
  }
}

// The view point after a drag by dx, dy, worked out here: half a degree a
// pixel, the length made at least 1000.
View turned(const View& from, int dx, int dy) {
  const double pi = std::acos(-1.0);
  const double L = std::sqrt(1.0 * from.x * from.x + 1.0 * from.y * from.y + 1.0 * from.z * from.z);
  const double az = std::atan2(from.y, from.x) - dx * 0.5 * pi / 180;
  const double el = std::clamp(std::asin(from.z / L) + dy * 0.5 * pi / 180, -89 * pi / 180, 89 * pi / 180);
  const double R = std::max(L, 1000.0);
  return {static_cast<int>(std::lround(R * std::cos(el) * std::cos(az))),
          static_cast<int>(std::lround(R * std::cos(el) * std::sin(az))),
          static_cast<int>(std::lround(R * std::sin(el)))};
}

constexpr int kPromptRow = 464;  // the prompt line: the screen's last 16 rows

// Pixels in which two screens differ, in the rows from first_row down.
int differences(const Picture& a, const Picture& b, int first_row = 0) {
  int n = 0;
  for (int y = first_row; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// A left drag turns the view: the screen (fields included) is the one that
// typing the new point and drawing all gives, and agrees with the depth picture.
TEST(ExplorePicture, OrbitedAgreesWithTypingThePointAndTheDepthPicture) {
  TempDir dir;
  struct Drag {
    int x1, y1, x2, y2;
  } drags[] = {{400, 300, 460, 280}, {300, 100, 200, 400}};
  for (const Model& m : models())
    for (const Drag& d : drags) {
      SCOPED_TRACE(m.name + " drag " + std::to_string(d.x2 - d.x1) + "," + std::to_string(d.y2 - d.y1));
      const View v = turned({-4, -3, 2}, d.x2 - d.x1, d.y2 - d.y1);
      char drag[64];
      std::snprintf(drag, sizeof drag, "drag:%d,%d:%d,%d", d.x1, d.y1, d.x2, d.y2);
      Picture orbited = run_picture(dir, m, std::string(kDrawAll) + drag, {"--hide-back"});
      Picture typed = run_picture(dir, m, kDrawAll, {"--hide-back", "--view", text_of(v)});
      ASSERT_TRUE(orbited.ok() && typed.ok());
      EXPECT_EQ(0, differences(orbited, typed)) << "view " << text_of(v);
      DepthOptions o;
      o.hide_back = true;
      expect_agreement(orbited, depth_render(m.scene, v.x, v.y, v.z, o));
    }
}

// A click names the surface under the pointer as step mode does and outlines
// it until the next key; a click on the background says that nothing is there.
TEST(ExplorePicture, PickShowsTheSurfaceLineUntilTheNextAction) {
  TempDir dir;
  const std::string room = std::string(SOURCE_DIR) + "/examples/Glarion-room.vs";
  const Model m{"room", scene_of_vertex_form(read_file(room)), room};
  // From (-4,-3,2) pixel 380,250 lies on the partition, surface 5, drawn last.
  Picture picked = run_picture(dir, m, std::string(kDrawAll) + "shot:all.png click:380,250 shot:picked.png Up", {});
  Picture all = read_picture(dir.file("all.png")), shot = read_picture(dir.file("picked.png"));
  ASSERT_TRUE(picked.ok() && all.ok() && shot.ok());
  // Step mode up to the partition's place in the drawing order.
  run_picture(dir, m, kDrawAll, {"--sequence", "seq.txt"});
  const std::vector<std::vector<int>> seqs = read_sequences(dir.file("seq.txt"));
  ASSERT_EQ(1u, seqs.size());
  std::string steps = "Down Down Down Down Down";
  for (int s : seqs[0]) {
    steps += " Enter";
    if (s == 5) break;
  }
  Picture step = run_picture(dir, m, steps, {});
  ASSERT_TRUE(step.ok());
  EXPECT_EQ(0, differences(shot, step, kPromptRow)) << "the step line of surface 5";
  EXPECT_GT(drawing_area_count(shot, 13), 300) << "outlined in the highlight colour";
  EXPECT_EQ(0, drawing_area_count(picked, 13));
  EXPECT_EQ(0, drawing_area_differences(picked, all)) << "the next key took the highlight away";

  Picture nothing = run_picture(dir, m, std::string(kDrawAll) + "click:120,8 shot:none.png", {});
  Picture none = read_picture(dir.file("none.png"));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(0, drawing_area_differences(none, all));
  EXPECT_GT(differences(none, all, kPromptRow), 0) << "a line says that no surface is there";
}

// Plates facing -y, side by side, of every kind; one of them warped.
// Surfaces: 1 radiating (emittance 0.35) holding 2 (subsurface, 0.62),
// 3 (mask, 0.9) and 4 (null surface, 0.5), which face the other way as
// masks do; 5 (0.15) warped by 1e-4 of its size, more than the splitting
// tool allows and less than the viewer refuses; 6 obstruction.
const char* const kKinds =
    "T kinds\nF 3\n"
    "V 1 0 0 0\nV 2 3 0 0\nV 3 3 0 1\nV 4 0 0 1\n"
    "V 5 0.2 0 0.2\nV 6 0.8 0 0.2\nV 7 0.8 0 0.8\nV 8 0.2 0 0.8\n"
    "V 9 1.2 0 0.2\nV 10 1.8 0 0.2\nV 11 1.8 0 0.8\nV 12 1.2 0 0.8\n"
    "V 13 2.2 0 0.2\nV 14 2.8 0 0.2\nV 15 2.8 0 0.8\nV 16 2.2 0 0.8\n"
    "V 17 3.5 0 0\nV 18 4.5 0 0\nV 19 4.5 0.0001 1\nV 20 3.5 0 1\n"
    "V 21 5 0 0\nV 22 6 0 0\nV 23 6 0 1\nV 24 5 0 1\n"
    "S 1 1 2 3 4 0 0 0.35 wall\n"
    "S 2 5 6 7 8 1 0 0.62 window\n"
    "M 3 12 11 10 9 1 0 0.9 mask\n"
    "N 4 16 15 14 13 1 0 0.5 hole\n"
    "S 5 17 18 19 20 0 0 0.15 warped\n"
    "O 6 21 22 23 24\n"
    "E\n";

// The pixel of world x, z seen from (0,-10,0): the fit of x 0..6, z 0..1.
struct Pixel {
  int x, y;
};
Pixel pixel_of(double x, double z) {
  const double s = 520.0 / 6;
  return {static_cast<int>(116 + s * x), static_cast<int>(232 - s * (z - 0.5))};
}

TEST(ExplorePicture, EachColourModeFillsByItsProperty) {
  TempDir dir;
  write_file(dir.file("kinds.vs"), kKinds);
  const Model m{"kinds", Scene{}, dir.file("kinds.vs")};
  // Where each surface alone shows: 1 near its corner, the others at their middles.
  const Pixel at[] = {pixel_of(0.1, 0.1), pixel_of(0.5, 0.5), pixel_of(1.5, 0.5),
                      pixel_of(2.5, 0.5), pixel_of(4, 0.5),   pixel_of(5.5, 0.5)};
  struct Mode {
    const char* name;
    int colours[6];
    std::vector<int> legend;  // colours on the prompt line
  } modes[] = {
      {"cosine", {10, 10, 0, 0, 10, 10}, {}},
      {"emittance", {4, 7, 10, 6, 2, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
      {"kind", {8, 14, 13, 12, 8, 2}, {8, 14, 13, 12, 2}},
      {"flatness", {10, 10, 0, 0, 13, 10}, {}},
  };
  std::vector<Picture> by_option;
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    Picture p = run_picture(dir, m, kDrawAll, {"--view", "0,-10,0", "--colour", mode.name});
    ASSERT_TRUE(p.ok());
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mode.colours[k], p.at(at[k].x, at[k].y)) << "surface " << k + 1;
    for (int c : mode.legend) {
      int n = 0;
      for (int x = 0; x < 640; ++x) n += p.at(x, 470) == c;
      EXPECT_GT(n, 8) << "legend colour " << c;
    }
    by_option.push_back(p);
  }
  // F3 cycles the modes in this order and draws the same pictures.
  run_picture(dir, m, std::string(kDrawAll) + "F3 shot:m1.png F3 shot:m2.png F3 shot:m3.png F3 shot:m0.png",
              {"--view", "0,-10,0"});
  for (int k = 0; k < 4; ++k) {
    Picture p = read_picture(dir.file("m" + std::to_string(k) + ".png"));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(0, drawing_area_differences(p, by_option[k])) << modes[k].name;
  }
}

// A mouse action or F4 right after a new view point was typed computes the
// new order, whose note on the prompt line then gives way to the focused
// field's prompt again, as without the action.
TEST(ExplorePicture, AnActionOnATypedViewPointLeavesTheFieldsPrompt) {
  TempDir dir;
  const Model m{"table", closed_room_with_table(), ""};
  const std::string typed = std::string(kDrawAll) + "PgUp Ctrl-End 6 Enter ";  // X typed, the focus on Y
  Picture plain = run_picture(dir, m, typed, {});
  ASSERT_TRUE(plain.ok());
  for (const char* action : {"wheel:400,240:2", "drag:300,300:350,250:middle", "F4"}) {
    SCOPED_TRACE(action);
    Picture p = run_picture(dir, m, typed + action, {});
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(0, differences(p, plain, kPromptRow)) << "prompt line pixels that differ";
  }
}

// F2 and F4 give the pictures of --hide-back and of no zoom.
TEST(ExplorePicture, KeysGiveThePicturesOfTheirOptions) {
  TempDir dir;
  const Model m{"table", closed_room_with_table(), ""};
  Picture hidden = run_picture(dir, m, kDrawAll, {"--hide-back"});
  Picture fitted = run_picture(dir, m, kDrawAll, {});
  run_picture(dir, m, std::string(kDrawAll) + "F2 shot:f2.png F2 shot:f2again.png", {});
  run_picture(dir, m, std::string(kDrawAll) + "wheel:200,100:4 drag:300,300:350,250:middle shot:moved.png F4 shot:f4.png", {});
  EXPECT_EQ(0, drawing_area_differences(read_picture(dir.file("f2.png")), hidden));
  EXPECT_EQ(0, drawing_area_differences(read_picture(dir.file("f2again.png")), fitted));
  EXPECT_GT(drawing_area_differences(read_picture(dir.file("moved.png")), fitted), 1000);
  EXPECT_EQ(0, drawing_area_differences(read_picture(dir.file("f4.png")), fitted));
}

}  // namespace
}  // namespace disptest
