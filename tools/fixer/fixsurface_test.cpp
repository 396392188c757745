#include "tools/fixer/fixsurface.h"

#include <gtest/gtest.h>

#include "tools/fixer/memory_file.h"
#include "toolsupport/Message.h"

namespace fendrel {
namespace {

using fendrel_test::OutputText;

// A file of 10 surfaces and 20 vertices: vertices 1-4 a unit square with corner 3 raised by 0.01,
// 5-8 a flat unit square, 9 a repeat of vertex 1; the others unused.
class FixSurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    tools::SetLogStream(log.Stream());
    tools::Message(-2, "", 0, {});
    StartFixing(state, 20, 10, 1, tmp.Stream(), add.Stream());
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.01f}, {0, 1, 0}, {0, 0, 0},
                           {1, 0, 0}, {1, 1, 0},     {0, 1, 0}, {0, 0, 0}};
    for (int k = 0; k < 9; ++k) state.xyz[std::size_t(k) + 1] = points[k];
  }
  void TearDown() override { tools::SetLogStream(nullptr); }

  void Fix(const char* line, int n) { FixSurface(*ScanSurface(line), n, state); }

  OutputText tmp, add, log;
  FixState state;
};

TEST_F(FixSurfaceTest, FourWaySplitAroundANewCentroidVertex) {
  Fix("s 7 1 2 3 4 0 0 0.8 ceiling", 4);
  EXPECT_EQ("V   21       0.5       0.5    0.0025\n"
            "S    7   21    2    3    0    0    0  0.8  ceiling\n",
            tmp.Text());
  EXPECT_EQ("S   11   21    3    4    0    0    7  0.8  ceiling-a\n"
            "S   12   21    4    1    0    0    7  0.8  ceiling-b\n"
            "S   13   21    1    2    0    0    7  0.8  ceiling-c\n",
            add.Text());
  EXPECT_EQ(3, AddedSurfaces(state));
  EXPECT_EQ(21, state.next_vertex);
}

// The first message of a log, its location shown with line 42.
std::string FirstMessage(const std::string& log) {
  std::string first = log.substr(0, log.find("WARNING", 1));
  std::size_t digits = first.find("line ") + 5;
  return first.replace(digits, first.find(')') - digits, "42");
}

TEST_F(FixSurfaceTest, TwoWaySplitsNumberOnAndReportEveryCorner) {
  Fix("S 1 1 2 3 4 0 0 0.9 first", 2);
  Fix("M 2 1 2 3 4 1 0 0.9 second", 2);
  EXPECT_EQ("S    1    1    2    3    0    0    0  0.9  first\n"
            "M    2    1    2    3    0    1    0  0.9  second\n",
            tmp.Text());
  EXPECT_EQ("S   11    1    3    4    0    0    1  0.9  first-a\n"
            "M   12    1    3    4    0    1    2  0.9  second-a\n",
            add.Text());
  EXPECT_EQ("WARNING  (file fendrel, line 42)\n"
            " Vertices not in common plane: surface first\n"
            "  vertex 0: relative error 3.53e-03\n"
            "  vertex 1: relative error -3.54e-03\n"
            "  vertex 2: relative error 3.54e-03\n"
            "  vertex 3: relative error -3.54e-03\n",
            FirstMessage(log.Text()));
}

// Parts of a subsurface keep its base; parts of a combined surface join what it is combined with.
TEST_F(FixSurfaceTest, PartsKeepBaseAndEmittanceAndNeverChainCombinations) {
  Fix("S 3 1 2 3 4 12 0 0.75 sub", 4);
  Fix("S 4 1 2 3 4 0 2 0.5 joined", 2);
  EXPECT_EQ("S   11   21    3    4    0   12    3  0.75  sub-a\n"
            "S   12   21    4    1    0   12    3  0.75  sub-b\n"
            "S   13   21    1    2    0   12    3  0.75  sub-c\n"
            "S   14    1    3    4    0    0    2  0.5  joined-a\n",
            add.Text());
}

TEST_F(FixSurfaceTest, PlanarSurfacesAndTrianglesAreOnlyReSpaced) {
  // Triangle 9-1-5 has no area at all: triangles are never tested.
  const char* lines[] = {"S 1 5 6 7 8 0 0 0.9 flat", "n 2 9 1 5 0 1 0 0.1 tri",
                         "S 3 1 2 3 99 0 0 0.9 tri4"};
  for (const char* line : lines) Fix(line, 2);
  EXPECT_EQ("S    1    5    6    7    8    0    0  0.9  flat\n"
            "N    2    9    1    5    0    1    0  0.1  tri\n"
            "S    3    1    2    3    0    0    0  0.9  tri4\n",
            tmp.Text());
  EXPECT_EQ("", add.Text());
  // A fourth vertex number that names no vertex is said, with what becomes of the triangle: in
  // the file only when it is rewritten.
  EXPECT_EQ("", log.Text());
  ReportDroppedCorners(state, true, false);
  ReportDroppedCorners(state, false, false);
  ReportDroppedCorners(state, false, true);
  const std::string text = log.Text();
  EXPECT_EQ(0u, text.find("WARNING  (file fendrel, line ")) << text;
  for (const char* effect : {"(written as a triangle)", "(file not rewritten: no surface to split)",
                             "(file not rewritten)"})
    EXPECT_NE(std::string::npos,
              text.find(std::string(")\n Incorrect fourth vertex number 99, surface: tri4 ") + effect + "\n"))
        << effect << "\n" << text;
  EXPECT_EQ(0, AddedSurfaces(state));
}

TEST_F(FixSurfaceTest, BadVertexNumbersAmongTheFirstThreeAreErrors) {
  Fix("S 1 0 2 3 4 0 0 0.9 one", 2);
  EXPECT_EQ(1, tools::ErrorCount());
  EXPECT_EXIT(Fix("S 2 1 21 -1 4 0 0 0.9 two", 2), testing::ExitedWithCode(2),
              "ERROR Incorrect vertex number, surface: two\n"
              "ERROR Incorrect vertex number, surface: two\n"
              "FATAL Incorrect number of vertices, surface: two\n");
}

}  // namespace
}  // namespace fendrel
