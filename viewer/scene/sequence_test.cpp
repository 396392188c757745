#include "viewer/scene/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/platform/platform.h"
#include "viewer/scene/scene_fixtures.h"
#include "viewer/scene/sequence_file.h"
#include "viewer/scene/sequence_pairs.h"
#include "viewer/scene/sequence_reference.h"

namespace viewer {
namespace {

using testing::Capture;
using testing::Scene;

using Order = void (*)(SurfaceRecord3D*, const Vec3*, std::int32_t*);

// The sequence of scene (classified once, as after reading) for view point vp.
std::vector<int> sequence_of(const Scene& scene, ViewPoint vp, Order order = order_surfaces) {
  Scene copy = scene;
  copy.install();
  classify_front_sides(SRF3, XYZ);
  reset_view_state();
  ViewMatrix M{};
  EXPECT_EQ(set_view(vp, M), 1);
  std::vector<Vec3> xyzt(_nvrt + 1);
  transform_vertices(_nvrt, M, XYZ, xyzt.data());
  std::vector<std::int32_t> seq(_ntot + 2, -1);
  order(SRF3, xyzt.data(), seq.data());
  EXPECT_EQ(seq[_ntot + 1], -1);
  return std::vector<int>(seq.begin() + 1, seq.begin() + _ntot + 1);
}

int position(const std::vector<int>& seq, int surface) {
  return static_cast<int>(std::find(seq.begin(), seq.end(), surface) - seq.begin());
}

// Faces of the box fixture: 1 x = lo, 2 x = hi, 3 y = lo, 4 y = hi, 5 z = lo, 6 z = hi.
TEST(Sequence, EnclosureNeedsNoPairwiseOrder) {
  Scene room;
  room.box({0, 0, 0}, {4, 3, 2.5f}, true);
  struct Case {
    ViewPoint vp;
    std::vector<int> expected;  // edge-on, far faces, then the near faces last
  } cases[] = {
      {{-4, -3, 2}, {2, 4, 5, 1, 3, 6}},
      {{-4, -3, 0}, {5, 6, 2, 4, 1, 3}},
      {{0, 0, 7}, {1, 2, 3, 4, 5, 6}},
      {{0, 0, -7}, {1, 2, 3, 4, 6, 5}},
      {{5, 1, -1}, {1, 3, 6, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    Capture capture;
    EXPECT_EQ(sequence_of(room, c.vp), c.expected) << c.vp.x << "," << c.vp.y << "," << c.vp.z;
    EXPECT_EQ(capture.log(), "");
    EXPECT_EQ(capture.console(), "");
  }
}

TEST(Sequence, SubsurfaceAfterItsBase) {
  for (bool inward : {true, false}) {
    Scene scene;
    scene.box({0, 0, 0}, {4, 3, 2.5f}, inward);
    const float facing = inward ? 1 : -1;
    const int window = scene.quad({0, 1, 1}, {0, 2, 1}, {0, 2, 2}, {0, 1, 2}, {facing, 0, 0}, 1);
    for (ViewPoint vp : {ViewPoint{-4, -3, 2}, ViewPoint{-2, 3, -1}, ViewPoint{4, 1, 1}}) {
      Capture capture;
      const std::vector<int> seq = sequence_of(scene, vp);
      EXPECT_LT(position(seq, 1), position(seq, window)) << (inward ? "inward" : "outward");
      EXPECT_EQ(capture.console(), "");
    }
  }
}

// A door leaf (3) on a door mask (2) on a wall (1): the mask faces the other
// way, the leaf as its mask, so the leaf is coincident with the wall and
// faces against it. The chain of bases orders 1, 2, 3 in every view; the
// rule for opposite-facing coincident surfaces does not apply within one
// family, so no cycle arises.
TEST(Sequence, SubsurfaceOfAMaskAfterTheWholeChain) {
  Scene scene;
  const int wall = scene.quad({0, -3, 0}, {0, 3, 0}, {0, 3, 3}, {0, -3, 3}, {-1, 0, 0});
  const int mask = scene.quad({0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {0, -1, 2}, {1, 0, 0}, wall);
  const int leaf = scene.quad({0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {0, -1, 2}, {1, 0, 0}, mask);
  scene.quad({-4, -3, 0}, {4, -3, 0}, {4, 3, 0}, {-4, 3, 0}, {0, 0, 1});  // floor on both sides
  for (ViewPoint vp : {ViewPoint{-4, -3, 2}, ViewPoint{4, 3, 2}, ViewPoint{1, 0, 0},
                       ViewPoint{-1, 0, 0}, ViewPoint{10000, 1, 1}, ViewPoint{-5, 2, -3}}) {
    Capture capture;
    const std::vector<int> seq = sequence_of(scene, vp);
    EXPECT_LT(position(seq, wall), position(seq, mask)) << vp.x << "," << vp.y << "," << vp.z;
    EXPECT_LT(position(seq, mask), position(seq, leaf)) << vp.x << "," << vp.y << "," << vp.z;
    EXPECT_EQ(capture.console(), "");
  }
}

// A two-sided partition in x = 0 (A faces -x, B faces +x), each side with
// its own door mask and leaf: mask and leaf of A face +x, coincident with B
// and facing as B does, and likewise for B. That is no duplicate: each side's
// door is drawn after both walls, the door facing the viewer last, without a
// message.
TEST(Sequence, DoorMasksOnBothSidesOfAThinWall) {
  Scene scene;
  const Vec3 minus_x{-1, 0, 0}, plus_x{1, 0, 0};
  const Vec3 wall[] = {{0, -3, 0}, {0, 3, 0}, {0, 3, 3}, {0, -3, 3}};
  const Vec3 door[] = {{0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {0, -1, 2}};
  const int a = scene.quad(wall[0], wall[1], wall[2], wall[3], minus_x);
  const int b = scene.quad(wall[0], wall[1], wall[2], wall[3], plus_x);
  const int mask_a = scene.quad(door[0], door[1], door[2], door[3], plus_x, a);
  const int leaf_a = scene.quad(door[0], door[1], door[2], door[3], plus_x, mask_a);
  const int mask_b = scene.quad(door[0], door[1], door[2], door[3], minus_x, b);
  const int leaf_b = scene.quad(door[0], door[1], door[2], door[3], minus_x, mask_b);
  scene.quad({-4, -3, 0}, {4, -3, 0}, {4, 3, 0}, {-4, 3, 0}, {0, 0, 1});  // floor on both sides
  for (ViewPoint vp : {ViewPoint{-4, -3, 2}, ViewPoint{4, 3, 2}, ViewPoint{1, 0, 0},
                       ViewPoint{-1, 0, 0}, ViewPoint{10000, 1, 1}, ViewPoint{-5, 2, -3}}) {
    SCOPED_TRACE(std::to_string(vp.x) + "," + std::to_string(vp.y) + "," + std::to_string(vp.z));
    Capture capture;
    const std::vector<int> seq = sequence_of(scene, vp);
    const bool from_plus_x = vp.x > 0;
    const int front_mask = from_plus_x ? mask_a : mask_b, front_leaf = from_plus_x ? leaf_a : leaf_b;
    const int back_mask = from_plus_x ? mask_b : mask_a, back_leaf = from_plus_x ? leaf_b : leaf_a;
    for (int w : {a, b}) EXPECT_LT(position(seq, w), position(seq, back_mask));
    for (int w : {a, b, back_mask, back_leaf}) EXPECT_LT(position(seq, w), position(seq, front_mask));
    EXPECT_LT(position(seq, front_mask), position(seq, front_leaf));
    EXPECT_LT(position(seq, back_mask), position(seq, back_leaf));
    EXPECT_EQ(capture.console(), "");
  }
}

// Both members of the pair need a vertex behind them to be ordered pairwise.
TEST(Sequence, SamePlaneSameFacingIsAnOverlapError) {
  Scene scene;
  scene.quad({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1});
  scene.quad({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1});
  scene.quad({5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}, {0, 0, 1});
  Capture capture;
  EXPECT_EQ(sequence_of(scene, {-4, -3, 2}), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(capture.console().rfind(" Overlap error, surfaces 2 and 1\n", 0), 0u);
  EXPECT_NE(capture.console().find(" *** error ***       file/function: v3chk,    line: "),
            std::string::npos);
  const std::string log = capture.log();
  EXPECT_NE(log.find("\nAfter all allocations: Largest unallocated block:  "), std::string::npos) << log;
  // The clock stands still while no screen is open.
  const std::string seconds = "bytes\n  0.00 seconds to compute surface display sequence\n";
  EXPECT_EQ(log.substr(log.size() - std::min(log.size(), seconds.size())), seconds) << log;
}

// Two sides of one wall facing opposite ways: the one seen from behind first,
// also seen exactly face-on, where both depth boxes are flat and equal.
TEST(Sequence, ThinWallBackSideFirst) {
  Scene scene;
  scene.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1});
  scene.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1});
  scene.quad({10, 0, 1}, {11, 0, 1}, {11, 1, 1}, {10, 1, 1}, {0, 0, 1});
  scene.quad({-11, 0, -1}, {-10, 0, -1}, {-10, 1, -1}, {-11, 1, -1}, {0, 0, -1});
  struct Case {
    ViewPoint vp;
    int first, second;
  } cases[] = {{{1, 2, 5}, 2, 1}, {{1, 2, -5}, 1, 2}, {{-3, 1, 2}, 2, 1},
               {{2, -1, -4}, 1, 2}, {{0, 0, 5}, 2, 1},   {{0, 0, -5}, 1, 2}};
  for (const Case& c : cases) {
    Capture capture;
    const std::vector<int> seq = sequence_of(scene, c.vp);
    EXPECT_LT(position(seq, c.first), position(seq, c.second)) << c.vp.z;
    EXPECT_EQ(capture.console(), "");
  }
}

// Three surfaces each defined twice: one message for the computation, naming
// the first pair and how many more; the log has every pair.
TEST(Sequence, OverlapErrorsOneMessageEveryPairInTheLog) {
  Scene scene;
  for (int twice = 0; twice < 2; ++twice)
    for (float x : {0.0f, 2.0f, 4.0f})
      scene.quad({x, 0, 1}, {x + 1, 0, 1}, {x + 1, 1, 1}, {x, 1, 1}, {0, 0, 1});
  scene.quad({0, 0, 0}, {6, 0, 0}, {6, 1, 0}, {0, 1, 0}, {0, 0, -1});  // behind them all
  Capture capture;
  sequence_of(scene, {-4, -3, 2});
  EXPECT_EQ(capture.console().rfind(" Overlap error, surfaces 4 and 1; 2 more in log\n", 0), 0u)
      << capture.console();
  EXPECT_EQ(capture.console().find("Overlap error", 10), std::string::npos);
  const std::string log = capture.log();
  for (const char* line : {" Overlap error, surfaces 4 and 1; 2 more in log\n",
                           "\n Overlap error, surfaces 5 and 2\n", "\n Overlap error, surfaces 6 and 3\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// Three tilted planks, each above the next where they cross.
Scene cyclic_planks() {
  Scene scene;
  const Vec3 corner[3] = {{0, 1, 0}, {-0.866f, -0.5f, 0}, {0.866f, -0.5f, 0}};
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = corner[i], b = corner[(i + 1) % 3];
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / len, uy = dy / len, w = 0.15f, over = 0.4f;
    // Height 1 at a, 0 at b, continued beyond both ends.
    auto at = [&](float t, float side) {
      return Vec3{a.x + ux * t - uy * side, a.y + uy * t + ux * side, 1 - t / len};
    };
    scene.quad(at(-over, -w), at(len + over, -w), at(len + over, w), at(-over, w), {0, 0, 1});
  }
  return scene;
}

// No painter's order draws them: the cycle is broken at its weakest
// constraint and named once; the sequence holds every surface.
TEST(Sequence, CycleIsBrokenAndNamedOnce) {
  for (Order order : {Order{order_surfaces}, Order{testing::reference_order_surfaces}}) {
    Capture capture;
    std::vector<int> seq = sequence_of(cyclic_planks(), {0, 0, 5}, order);
    std::sort(seq.begin(), seq.end());
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 3}));
    const std::string console = capture.console();
    EXPECT_EQ(console.rfind(" Surface sort cycle broken, surfaces ", 0), 0u) << console;
    EXPECT_EQ(console.find("cycle broken", 40), std::string::npos) << console;
    EXPECT_NE(console.find(" *** error ***       file/function: v3chk,"), std::string::npos);
  }
}

// The sweep finds exactly the pairs of strictly intersecting boxes; boxes
// that only touch, and boxes of zero width, pair with nothing they touch.
TEST(CandidatePairs, StrictIntersectionOnly) {
  std::vector<SurfaceRecord3D> srf(1);
  std::uint32_t state = 7;
  auto coordinate = [&] { return static_cast<float>((state = state * 1103515245u + 12345u) >> 28); };
  for (int i = 0; i < 300; ++i) {
    SurfaceRecord3D s{};
    s.xmin = coordinate(), s.ymin = coordinate();
    s.xmax = s.xmin + coordinate() / 4, s.ymax = s.ymin + coordinate() / 4;
    srf.push_back(s);
  }
  std::vector<std::int32_t> lpos(srf.size());
  for (std::size_t k = 1; k < srf.size(); ++k) lpos[k] = static_cast<int>(k);
  const int m = static_cast<int>(srf.size()) - 1;
  std::vector<std::uint64_t> expected;
  int touching = 0;
  for (int k = 1; k <= m; ++k)
    for (int l = 1; l < k; ++l) {
      if (boxes_intersect(srf[l], srf[k])) expected.push_back(std::uint64_t(k) << 32 | l);
      touching += srf[l].xmax == srf[k].xmin || srf[l].ymax == srf[k].ymin;
    }
  EXPECT_GT(touching, 100);
  std::vector<std::uint64_t> found;
  candidate_pairs(srf.data(), lpos.data(), m,
                  [&](int k, int l) { found.push_back(std::uint64_t(k) << 32 | l); });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);

  SurfaceRecord3D a{}, b{};
  a.xmin = 0, a.xmax = 1, a.ymin = 0, a.ymax = 1;
  b = a, b.xmin = 1, b.xmax = 2;
  EXPECT_FALSE(boxes_intersect(a, b));
  b = a, b.ymin = 1, b.ymax = 2;
  EXPECT_FALSE(boxes_intersect(a, b));
}

// Every run of digits (and decimal point) as "#": the origin lines carry the
// line of the call, which differs between the two, and the log its figures.
std::string without_figures(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
    out += '#';
  }
  return out;
}
std::string without_line_numbers(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    out += (line.find("file/function:") != std::string::npos ? without_figures(line) : line) + "\n";
  return out;
}

struct Outcome {
  std::vector<int> seq;
  bool failed = false;
  std::string console, log;
};

Outcome run(const Scene& scene, ViewPoint vp, Order order) {
  Outcome out;
  Capture capture;
  try {
    out.seq = sequence_of(scene, vp, order);
  } catch (const ProgramExit&) {
    out.failed = true;
  }
  out.console = without_line_numbers(capture.console());
  out.log = without_figures(capture.log());
  return out;
}

// Every surface defined a second time: many "Overlap error" messages, whose
// order must be that of the all-pairs loop.
Scene defined_twice(Scene scene) {
  const int n = static_cast<int>(scene.srf.size()) - 1;
  for (int i = 1; i <= n; ++i) {
    SurfaceRecord3D copy = scene.srf[i];
    copy.nr = static_cast<int>(scene.srf.size());
    scene.srf.push_back(copy);
  }
  return scene;
}

// Copies of the three cyclic planks side by side: a cycle in each.
Scene cyclic_rows(int copies) {
  Scene scene;
  const Scene one = cyclic_planks();
  for (int c = 0; c < copies; ++c) {
    std::vector<int> corners;
    for (int s = 1; s < static_cast<int>(one.srf.size()); ++s) {
      corners.clear();
      for (int k = 0; k < one.srf[s].nv; ++k) {
        const Vec3 p = one.xyz[one.srf[s].v[k]];
        corners.push_back(scene.vertex({p.x + 3.0f * c, p.y, p.z}));
      }
      scene.surface(corners, {0, 0, 1});
    }
  }
  return scene;
}

// The constraints are kept as a list while they are few against the pairs
// (the box grid, 40 cyclic triples) and as a table of pairs when dense (the
// stack, 8 cyclic triples): the same order and messages either way.
TEST(Sequence, SameResultAsTheAllPairsReference) {
  const Scene scenes[] = {testing::box_grid(6, 5),          testing::scattered_plates(60, 1),
                          testing::scattered_plates(150, 2), testing::scattered_plates(300, 3),
                          defined_twice(testing::scattered_plates(80, 4)), cyclic_planks(),
                          cyclic_rows(40), cyclic_rows(8), testing::plate_stack(90)};
  const ViewPoint views[] = {{-4, -3, 2}, {3, -7, -2}, {0, 0, 9}, {0, 0, -9}, {1, 0, 0}, {-2, 5, 1}};
  int pairwise_runs = 0, cycles = 0, many_messages = 0;
  for (const Scene& scene : scenes)
    for (ViewPoint vp : views) {
      const Outcome fast = run(scene, vp, order_surfaces);
      const Outcome reference = run(scene, vp, testing::reference_order_surfaces);
      const std::string where = std::to_string(scene.srf.size()) + " surfaces, view " +
                                std::to_string(vp.x) + "," + std::to_string(vp.y) + "," +
                                std::to_string(vp.z);
      EXPECT_EQ(fast.seq, reference.seq) << where;
      EXPECT_FALSE(fast.failed) << where;
      EXPECT_FALSE(reference.failed) << where;
      EXPECT_EQ(fast.console, reference.console) << where;
      EXPECT_EQ(fast.log, reference.log) << where;
      pairwise_runs += !fast.log.empty();
      cycles += fast.console.find("Surface sort cycle broken") != std::string::npos;
      many_messages += fast.console.find("Overlap error") != std::string::npos &&
                       fast.console.find(" more in log\n") != std::string::npos;
    }
  EXPECT_GT(pairwise_runs, 20);
  EXPECT_GT(cycles, 0);
  EXPECT_LT(cycles, pairwise_runs);
  EXPECT_GT(many_messages, 0);
}

TEST(SequenceFile, EveryComputationBlankLineBetween) {
  const std::string path =
      ::testing::TempDir() + "scene_sequence_" + std::to_string(getpid()) + ".txt";
  std::vector<std::string> args{"--sequence", path};
  std::string error;
  ASSERT_TRUE(plat::parse_options(args, error)) << error;
  clear_recorded_sequences();
  const std::int32_t first[] = {0, 3, 1, 2, 0}, second[] = {0, 2, 3, 1, 0};
  record_sequence(first, 3);
  record_sequence(second, 3);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "3\n1\n2\n\n2\n3\n1\n");
  args = {};
  ASSERT_TRUE(plat::parse_options(args, error));
  clear_recorded_sequences();
  std::remove(path.c_str());
}

// A pipe is written in place, each sequence once, through one open stream
// (a reader would take a close for the end of its input).
TEST(SequenceFile, PipeGetsEachSequenceOnce) {
  const std::string path =
      ::testing::TempDir() + "scene_sequence_pipe_" + std::to_string(getpid());
  std::remove(path.c_str());
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::string> args{"--sequence", path};
  std::string error;
  ASSERT_TRUE(plat::parse_options(args, error)) << error;
  clear_recorded_sequences();
  const std::int32_t first[] = {0, 3, 1, 2, 0}, second[] = {0, 2, 3, 1, 0};
  record_sequence(first, 3);
  record_sequence(second, 3);
  char buffer[64] = {};
  EXPECT_EQ(13, read(reader, buffer, sizeof buffer));
  EXPECT_STREQ("3\n1\n2\n\n2\n3\n1\n", buffer);
  clear_recorded_sequences();
  close(reader);
  args = {};
  ASSERT_TRUE(plat::parse_options(args, error));
  std::remove(path.c_str());
}

TEST(SequenceFile, FailedWriteLeavesNoTrace) {
  namespace fs = std::filesystem;
  const fs::path work = fs::path(::testing::TempDir()) / ("scene_seq_" + std::to_string(getpid()));
  fs::create_directories(work / "in_the_way");
  EXPECT_FALSE(write_file_safely((work / "no_such_folder" / "seq.txt").string(), "1\n"));
  // A folder where the file should go: the rename fails, the folder stays,
  // and no temporary is left beside it.
  EXPECT_FALSE(write_file_safely((work / "in_the_way").string(), "1\n"));
  EXPECT_TRUE(fs::is_directory(work / "in_the_way"));
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);
  fs::remove_all(work);
}

}  // namespace
}  // namespace viewer
