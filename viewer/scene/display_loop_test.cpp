// The display loops driven by key scripts through the built viewer: drawing
// all, interrupting, continuing in step mode, clearing, quitting, and a view
// change that marks the sequence stale.
//
// Fields of the 3-D form: 0-2 view point, 3 all, 4 animate, 5 step,
// 6 continue, 7 clear, 8 quit. The focus starts on field 0; Down moves on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/scene/display_scenes.h"
#include "viewer/scene/display_testkit.h"

namespace disptest {
namespace {

constexpr const char* kToDrawAll = "Down Down Down Enter ";  // field 3 accepted

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int prompt_line_differences(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 464; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class Loop3D : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = open_room();
    write_file(dir_.file("room.vs"), geometry_text(scene_));
  }
  // Runs the viewer on the room with a key script; pictures land in dir_.
  RunResult run(const std::string& keys, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--keys", keys, "--sequence", "seq.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("room.vs");
    RunResult r = run_glarion(dir_, args);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    return r;
  }
  Picture picture(const std::string& name) { return read_picture(dir_.file(name)); }
  int ntot() const { return static_cast<int>(scene_.surfaces.size()); }

  TempDir dir_;
  Scene scene_;
};

TEST_F(Loop3D, DrawAllMovesToClearAndQuitEndsNormally) {
  run(std::string(kToDrawAll) + "shot:all.png Down Enter", {"--picture", "never.png"});
  Picture all = picture("all.png");
  ASSERT_TRUE(all.ok());
  EXPECT_LT(drawing_area_count(all, 11), 528 * 464 * 9 / 10);
  EXPECT_EQ(0, drawing_area_count(all, 13));  // no highlight left
  // Down + Enter from field 7 reached the quit button: the script never ran out.
  EXPECT_FALSE(picture("never.png").ok());
  auto seqs = read_sequences(dir_.file("seq.txt"));
  ASSERT_EQ(1u, seqs.size());
  EXPECT_EQ(static_cast<std::size_t>(ntot()), seqs[0].size());
  std::string log = read_file(dir_.file("GLARION.LOG"));
  std::vector<std::string> order = {"Initial allocations: ", "Program: ", "Time:  ", "Data:  room.vs",
                                    "Title: Open room", "After all allocations: ",
                                    "seconds to compute surface display sequence",
                                    "After freeing all allocations: "};
  std::size_t at = 0;
  for (const std::string& piece : order) {
    std::size_t found = log.find(piece, at);
    EXPECT_NE(std::string::npos, found) << piece << " in\n" << log;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(Loop3D, InterruptedDrawingContinuesInStepMode) {
  // Reference pictures: everything drawn, and the first four surfaces
  // stepped from the start (the fourth still highlighted).
  run(std::string(kToDrawAll) + "shot:all.png");
  run("Down Down Down Down Down Enter Enter Enter Enter shot:step4.png");
  // A key after the third surface stops the drawing; field 6 takes it and
  // hands the focus to field 5, whose acceptance continues stepwise.
  std::string keys = std::string(kToDrawAll) + "@3:Enter shot:part.png Enter shot:part4.png";
  for (int k = 4; k <= ntot(); ++k) keys += " Enter";
  // After the last surface the focus is on field 7: Enter there clears.
  keys += " shot:stepped.png Enter shot:cleared.png";
  run(keys);
  Picture all = picture("all.png"), step4 = picture("step4.png"), part = picture("part.png"),
          part4 = picture("part4.png"), stepped = picture("stepped.png"),
          cleared = picture("cleared.png");
  ASSERT_TRUE(all.ok() && step4.ok() && part.ok() && part4.ok() && stepped.ok() && cleared.ok());
  EXPECT_EQ(528 * 464, drawing_area_count(cleared, 11));
  EXPECT_GT(drawing_area_differences(part, all), 0);  // the drawing stopped early
  EXPECT_EQ(0, drawing_area_count(part, 13));
  EXPECT_GT(drawing_area_count(part4, 13), 0);  // the stepped surface is highlighted
  EXPECT_EQ(0, drawing_area_differences(part4, step4));
  EXPECT_EQ(0, prompt_line_differences(part4, step4));  // the same surface text
  EXPECT_EQ(0, drawing_area_differences(stepped, all));
  EXPECT_EQ(1u, read_sequences(dir_.file("seq.txt")).size());  // computed once, not again
}

TEST_F(Loop3D, ClearEmptiesTheAreaAndDrawingStartsAgain) {
  // Field 7 clears and passes the focus to 8; five Ups lead back to field 3.
  run(std::string(kToDrawAll) + "shot:all.png Enter shot:cleared.png Up Up Up Up Up Enter "
                                "shot:again.png Down Enter");
  Picture all = picture("all.png"), cleared = picture("cleared.png"), again = picture("again.png");
  ASSERT_TRUE(all.ok() && cleared.ok() && again.ok());
  EXPECT_EQ(528 * 464, drawing_area_count(cleared, 11));
  EXPECT_EQ(0, drawing_area_differences(again, all));
  EXPECT_EQ(1u, read_sequences(dir_.file("seq.txt")).size());  // drawn twice, computed once
}

TEST_F(Loop3D, ViewPointChangesMarkTheSequenceStale) {
  struct Case {
    const char* what;
    const char* view_keys;  // typed at field 0 after PgUp, ending on field 3
    std::size_t computations;
  };
  const Case cases[] = {
      {"the same view point again", "Enter Enter Enter ", 1},
      {"a multiple of it: recomputed, same order", "Ctrl-End \"-8\" Enter Ctrl-End \"-6\" Enter Ctrl-End 4 Enter ", 2},
      {"a new x", "Ctrl-End 4 Enter Down Down ", 2},
  };
  for (const Case& c : cases) {
    std::remove(dir_.file("seq.txt").c_str());
    run(std::string(kToDrawAll) + "PgUp " + c.view_keys + "Enter shot:redrawn.png Down Enter");
    auto seqs = read_sequences(dir_.file("seq.txt"));
    ASSERT_EQ(c.computations, seqs.size()) << c.what;
    if (std::string(c.what).find("multiple") != std::string::npos) {
      EXPECT_EQ(seqs[0], seqs[1]) << c.what;
    }
  }
  // The new view's order is the one a fresh start from that view computes.
  std::vector<int> changed = read_sequences(dir_.file("seq.txt"))[1];
  std::remove(dir_.file("seq.txt").c_str());
  run(std::string(kToDrawAll) + "Down Enter", {"--view", "4,-3,2"});
  EXPECT_EQ(changed, read_sequences(dir_.file("seq.txt"))[0]);
}

// In step mode a changed view point takes effect only when field 5 is
// accepted: arriving there first steps on through the previous sequence.
TEST_F(Loop3D, StepModeKeepsThePreviousSequenceUntilTheStepButtonIsAccepted) {
  run("Down Down Down Down Down Enter Enter Enter shot:three.png");
  // Two surfaces stepped, then x = 4 at field 0, and Down to field 5.
  run("Down Down Down Down Down Enter Enter PgUp Ctrl-End 4 Enter Down Down Down Down "
      "shot:arrived.png Enter");
  Picture three = picture("three.png"), arrived = picture("arrived.png");
  ASSERT_TRUE(three.ok() && arrived.ok());
  EXPECT_EQ(0, drawing_area_differences(arrived, three));  // the third surface of the old order
  auto seqs = read_sequences(dir_.file("seq.txt"));
  ASSERT_EQ(2u, seqs.size());  // recomputed once the step button was accepted
  run("Down Down Down Down Down Enter shot:first.png", {"--view", "4,-3,2"});
  EXPECT_EQ(seqs[1], read_sequences(dir_.file("seq.txt"))[0]);
}

TEST_F(Loop3D, ViewPointAtTheOriginIsRefusedAndTheFieldStaysActive) {
  // x and y become 0; z = 0 is refused (the message waits for a key), the
  // focus stays on field 2, and z = 5 is then accepted: a view from above.
  run("Ctrl-End 0 Enter Ctrl-End 0 Enter Ctrl-End 0 Enter Esc Ctrl-End 5 Enter Enter "
      "shot:above.png Down Enter");
  std::string log = read_file(dir_.file("GLARION.LOG"));
  EXPECT_EQ(1, count_of(log, " View point at the origin (0,0,0) not permitted")) << log;
  EXPECT_EQ(1u, read_sequences(dir_.file("seq.txt")).size());
  run(std::string(kToDrawAll) + "shot:top.png Down Enter", {"--view", "0,0,5"});
  EXPECT_EQ(0, drawing_area_differences(picture("above.png"), picture("top.png")));
}

// A starting view at the origin, or one that rounds to it, is refused like any other bad value
// of --view, before the log or a window opens.
TEST_F(Loop3D, StartingViewAtTheOriginIsRefusedOnTheCommandLine) {
  struct Case {
    const char* view;
    const char* error;
  } cases[] = {
      {"0,0,0", "Glarion: --view point at the origin (0,0,0) not permitted: '0,0,0'\n"},
      {"0.4,-0.5,0", "Glarion: --view point at the origin (0,0,0) not permitted: '0.4,-0.5,0' rounds to it\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_glarion(dir_, {"--headless", "--keys", "Esc", "--view", c.view, "room.vs"});
    EXPECT_EQ(1, r.status) << c.view;
    EXPECT_EQ(c.error, r.err);
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("GLARION.LOG"))) << c.view;
  }
}

TEST_F(Loop3D, AnimationDrawsTheSamePicture) {
  run(std::string(kToDrawAll) + "shot:all.png");
  run("Down Down Down Down Enter shot:animated.png Down Enter");
  EXPECT_EQ(0, drawing_area_differences(picture("animated.png"), picture("all.png")));
}

// A surface defined twice over a floor: the pair has no order ("Overlap
// error", acknowledged with a key), and drawing goes on to the end.
TEST(Loop3DMessages, OverlapErrorIsShownAndTheDrawingGoesOn) {
  Scene s;
  s.title = "Square defined twice above a floor";
  s.vertices = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1},
                {-1, -1, 0}, {3, -1, 0}, {3, 3, 0}, {-1, 3, 0}};
  s.surfaces = {{'S', {1, 2, 3, 4}, 0, "top"}, {'S', {1, 2, 3, 4}, 0, "again"},
                {'S', {5, 6, 7, 8}, 0, "floor"}};
  TempDir dir;
  write_file(dir.file("twice.vs"), geometry_text(s));
  RunResult r = run_glarion(dir, {"--headless", "--keys",
                                  std::string(kToDrawAll) + "Esc shot:drawn.png Down Enter",
                                  "twice.vs"});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  std::string log = read_file(dir.file("GLARION.LOG"));
  EXPECT_EQ(1, count_of(log, "Overlap error, surfaces 2 and 1")) << log;
  EXPECT_EQ(1, count_of(log, "After freeing all allocations: "));
  Picture drawn = read_picture(dir.file("drawn.png"));
  ASSERT_TRUE(drawn.ok());
  EXPECT_GT(drawing_area_count(drawn, 3), 0);  // cos = 0.37 from the default view
}

// Three sticks, each lying over the next where they cross: no drawing order
// exists.
Scene three_sticks() {
  Scene s;
  s.title = "Three sticks in a cycle";
  const Point3 corners[3] = {{0, 0, 0}, {6, 0, 0}, {3, 5.2, 0}};
  for (int k = 0; k < 3; ++k) {
    Point3 a = corners[k], b = corners[(k + 1) % 3];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    dx /= len, dy /= len;
    // From 1 before a (low) to 1 beyond b (high), 0.6 wide.
    Point3 start{a.x - dx, a.y - dy, 0}, end{b.x + dx, b.y + dy, 1};
    double nx = -dy * 0.3, ny = dx * 0.3;
    int first = static_cast<int>(s.vertices.size()) + 1;
    s.vertices.push_back({start.x - nx, start.y - ny, start.z});
    s.vertices.push_back({end.x - nx, end.y - ny, end.z});
    s.vertices.push_back({end.x + nx, end.y + ny, end.z});
    s.vertices.push_back({start.x + nx, start.y + ny, start.z});
    s.surfaces.push_back({'S', {first, first + 1, first + 2, first + 3}, 0, "stick"});
  }
  return s;
}

// A wall in x = 0 and a beam (four faces, outward) pushed through it.
Scene beam_through_wall() {
  Scene s;
  s.title = "Beam through a wall";
  auto quad = [&](Point3 a, Point3 b, Point3 c, Point3 d, const char* name) {
    int first = static_cast<int>(s.vertices.size()) + 1;
    for (const Point3& p : {a, b, c, d}) s.vertices.push_back(p);
    s.surfaces.push_back({'S', {first, first + 1, first + 2, first + 3}, 0, name});
  };
  quad({0, -3, 0}, {0, 3, 0}, {0, 3, 4}, {0, -3, 4}, "wall");
  const double x0 = -2, x1 = 3, y0 = -0.5, y1 = 0.5, z0 = 1.5, z1 = 2.5;
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, "top");
  quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, "bottom");
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, "south");
  quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, "north");
  return s;
}

// Surfaces that no painter's order can draw: the cycle is broken, the
// picture drawn, one message names the surfaces (acknowledged with Esc), and
// quitting ends the run normally.
TEST(Loop3DCycle, DrawnWithOneMessageAndQuitEndsNormally) {
  struct Case {
    const char* name;
    Scene scene;
    const char* view;
  } cases[] = {{"sticks", three_sticks(), "0,0,7"}, {"beam", beam_through_wall(), "-4,-3,2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("scene.vs"), geometry_text(c.scene));
    RunResult r = run_glarion(dir, {"--headless", "--view", c.view, "--keys",
                                    std::string(kToDrawAll) + "Esc shot:drawn.png Down Enter",
                                    "scene.vs"});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    const std::string log = read_file(dir.file("GLARION.LOG"));
    EXPECT_NE(std::string::npos, log.find("\n Surface sort cycle broken, surfaces ")) << log;
    EXPECT_EQ(1, count_of(log, " *** error *** ")) << log;  // one message, the pairs beside it
    EXPECT_EQ(std::string::npos, log.find("Surface sort failed"));
    Picture drawn = read_picture(dir.file("drawn.png"));
    ASSERT_TRUE(drawn.ok());
    EXPECT_LT(drawing_area_count(drawn, 11), 528 * 464 * 95 / 100);

    // A batch run whose script ends while the message waits: the message is acknowledged for it,
    // and the final picture and the sequence file hold the drawing, as after Esc.
    r = run_glarion(dir, {"--view", c.view, "--keys", kToDrawAll, "--picture", "end.png", "--sequence", "seq.txt",
                          "scene.vs"});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    Picture end = read_picture(dir.file("end.png"));
    ASSERT_TRUE(end.ok());
    EXPECT_EQ(drawing_area_count(drawn, 11), drawing_area_count(end, 11));
    EXPECT_EQ(count_of(read_file(dir.file("GLARION.LOG")), " *** error *** "), 1);
    EXPECT_FALSE(read_file(dir.file("seq.txt")).empty());
  }
}

// The 2-D loop on a square of four segments travelled counter-clockwise
// (x right, y up): every dark red side line lies outside the square.
class Loop2D : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("square.vs"),
               "T square\nF 2\nV 1 0 0\nV 2 4 0\nV 3 4 4\nV 4 0 4\n"
               "S 1 1 2 0 0 0 0.9 bottom\nS 2 2 3 0 0 0 0.9 right\n"
               "S 3 3 4 0 0 0 0.9 top\nS 4 4 1 0 0 0 0.9 left\nE\n");
  }
  Picture run(const std::string& keys, const std::string& shot) {
    RunResult r = run_glarion(dir_, {"--headless", "--keys", keys, "square.vs"});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    return read_picture(dir_.file(shot));
  }
  TempDir dir_;
};

TEST_F(Loop2D, SideLinesInFourDirections) {
  // The fit puts the square at x 148..604, y 4..460 (scale 114, centred in x).
  Picture p = run("Enter shot:all.png Down Enter", "all.png");
  ASSERT_TRUE(p.ok());
  struct Probe {
    const char* edge;
    int x, y, dx, dy;  // a point of the segment and the outward step
  };
  for (Probe q : {Probe{"bottom, left to right", 376, 460, 0, 1}, Probe{"right, upward", 604, 232, 1, 0},
                  Probe{"top, right to left", 376, 4, 0, -1}, Probe{"left, downward", 148, 232, -1, 0}}) {
    EXPECT_EQ(15, p.at(q.x, q.y)) << q.edge;
    EXPECT_EQ(12, p.at(q.x + q.dx, q.y + q.dy)) << q.edge;
    EXPECT_EQ(11, p.at(q.x - q.dx, q.y - q.dy)) << q.edge;
  }
}

TEST_F(Loop2D, InterruptedDrawingContinuesFromTheStepButton) {
  // A key after the second segment stops the drawing; the continue button
  // takes it and hands the focus to the step button, whose acceptance
  // draws the third segment and waits.
  Picture part = run("Enter @2:Enter shot:part.png Enter shot:three.png", "part.png");
  Picture three = read_picture(dir_.file("three.png"));
  ASSERT_TRUE(part.ok() && three.ok());
  EXPECT_EQ(15, part.at(604, 232));  // segment 2 drawn
  EXPECT_EQ(11, part.at(376, 4));    // segment 3 not yet
  EXPECT_EQ(15, three.at(376, 4));
  EXPECT_EQ(11, three.at(148, 232));  // segment 4 not yet
}

TEST_F(Loop2D, StepDrawsOneSegmentPerKeyThenMovesToClear) {
  Picture all = run("Enter shot:all.png", "all.png");
  // Field 2 accepted: segment 1 is drawn and waits; three more keys draw the
  // rest; the fourth acceptance after the last one moves the focus to clear,
  // whose Enter empties the area.
  Picture one = run("Down Down Enter shot:one.png Enter Enter Enter Enter shot:four.png Enter "
                    "shot:cleared.png",
                    "one.png");
  Picture four = read_picture(dir_.file("four.png")), cleared = read_picture(dir_.file("cleared.png"));
  ASSERT_TRUE(all.ok() && one.ok() && four.ok() && cleared.ok());
  EXPECT_EQ(15, one.at(376, 460));
  EXPECT_EQ(11, one.at(604, 232));  // segment 2 not yet drawn
  EXPECT_EQ(0, drawing_area_differences(four, all));
  EXPECT_EQ(528 * 464, drawing_area_count(cleared, 11));
}

}  // namespace
}  // namespace disptest
