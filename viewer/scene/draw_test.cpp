// The scan-line fill, the shade colours and the drawing of one surface on
// the headless screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"
#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/draw_fill.h"
#include "viewer/scene/draw_testing.h"

namespace viewer {
namespace {

using Span = std::tuple<int, int, int>;  // row, first x, last x

// Takes the corners without a closing point and appends the first one again, so that polygon_spans
// gets one edge per corner: four corners become five points and a count of 4. The list must not be
// empty, since front() is read at once. The callback for an odd crossing count throws, so a closed
// outline that reaches it fails the test instead of returning partial spans.
std::vector<Span> spans_of(std::vector<ScreenPoint> pts) {
  pts.push_back(pts.front());
  std::vector<Span> spans;
  polygon_spans(
      static_cast<int>(pts.size()) - 1, pts.data(),
      [&](int y, int x1, int x2) { spans.emplace_back(y, x1, x2); },
      [] { throw std::runtime_error("odd"); });
  return spans;
}

TEST(PolygonSpans, HalfOpenRowsAndColumns) {
  struct Case {
    const char* what;
    std::vector<ScreenPoint> points;
    std::vector<Span> spans;
  };
  // An edge covers its upper row but not its lower one: the rectangle from row 10 to row 15 gives
  // rows 10 to 14. Crossings halfway between two pixels go up, so in row 1 of the triangle 1.5
  // becomes 2 and 2.5 becomes 3. In row 6 of the notch the inner edges stand at 5 - 5/3 and 5 +
  // 5/3, which gives 3 and 7.
  const std::vector<Case> cases = {
      {"rectangle: bottom row left to the outline",
       {{10, 10}, {20, 10}, {20, 15}, {10, 15}},
       {{10, 10, 20}, {11, 10, 20}, {12, 10, 20}, {13, 10, 20}, {14, 10, 20}}},
      {"triangle with its apex on top",
       {{2, 0}, {4, 4}, {0, 4}},
       {{0, 2, 2}, {1, 2, 3}, {2, 1, 3}, {3, 1, 4}}},
      {"two towers: four edges start on one row in an order the sort must mend",
       {{0, 0}, {4, 0}, {4, 3}, {6, 3}, {6, 0}, {10, 0}, {10, 5}, {0, 5}},
       {{0, 0, 4}, {0, 6, 10}, {1, 0, 4}, {1, 6, 10}, {2, 0, 4}, {2, 6, 10}, {3, 0, 10}, {4, 0, 10}}},
      {"notch from below: equal x ordered by slope",
       {{0, 0}, {10, 0}, {10, 8}, {5, 5}, {0, 8}},
       {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10},
        {5, 0, 5}, {5, 5, 10}, {6, 0, 3}, {6, 7, 10}, {7, 0, 2}, {7, 8, 10}}},
      {"only horizontal edges: nothing", {{0, 5}, {10, 5}}, {}},
      {"a single point: nothing", {{3, 3}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.spans, spans_of(c.points)) << c.what;
}

TEST(PolygonSpans, OpenOutlineCrossesAnOddNumberOfEdges) {
  // The count of 2 leaves the last point unjoined to the first, so a scan row meets a single edge
  // and has no partner to close a span with.
  ScreenPoint open[] = {{0, 0}, {0, 10}, {5, 20}};
  bool odd = false;
  polygon_spans(2, open, [](int, int, int) {}, [&] { odd = true; });
  EXPECT_TRUE(odd);
}

TEST(ShadeColour, TenthsOfTheViewCosine) {
  // The tenths are cut off, not rounded: 0.0999 stays 0 and 0.95 gives 9. Values outside 0 to 1
  // are held at colours 0 and 10.
  const std::vector<std::pair<float, int>> cases = {
      {-1.0f, 0}, {-0.01f, 0}, {0.0f, 0},  {0.05f, 0},  {0.0999f, 0}, {0.15f, 1},
      {0.5f, 5},  {0.95f, 9},  {1.0f, 10}, {1.2f, 10},
  };
  for (auto [ctheta, colour] : cases) EXPECT_EQ(colour, shade_colour(ctheta)) << ctheta;
}

TEST(FillPolygon, OpenOutlineIsAnInternalError) {
  ScreenPoint open[] = {{200, 100}, {200, 200}, {300, 300}};
  std::FILE* out = std::tmpfile();
  // The error text goes through console_out and the exit through the sink, both shared by the
  // whole program. They are put back right after the call, before an ASSERT can leave the test
  // early.
  std::FILE* saved = console_out;
  console_out = out;
  ExitSink previous = set_exit_sink(throwing_exit_sink);
  int status = -1;
  try {
    fill_polygon(2, open, 5);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  set_exit_sink(previous);
  console_out = saved;
  std::rewind(out);
  char line[128] = "";
  ASSERT_NE(nullptr, std::fgets(line, sizeof line, out));
  std::fclose(out);
  EXPECT_EQ(EXIT_FATAL, status);
  EXPECT_NE(nullptr, std::strstr(line, " internal error, nx odd")) << line;
}

// The console on the headless backend, in a scratch folder of its own.
class Screen : public testing::HeadlessScreen {
 protected:
  Screen() : HeadlessScreen("draw_test") {}
  // The frame is stored row by row; keeping the low four bits gives a palette number from 0 to 15.
  static int pixel(int x, int y) { return plat::frame()[y * plat::kScreenWidth + x] & 15; }
};

TEST_F(Screen, SurfaceFillFollowsItsCosineAndTheOutlineIsWhite) {
  // Vertices and surfaces are numbered from 1, so element 0 of both arrays is only a filler.
  std::vector<ScreenPoint> pt{{0, 0}, {200, 100}, {300, 100}, {300, 200}, {200, 200}};
  struct Case {
    float ctheta;
    int inside;
  };
  // A cosine of exactly 0 leaves the inside unfilled, and 11 is the colour of the cleared window.
  // The others get their shade, with -0.7 held at 0.
  for (Case c : {Case{0.15f, 1}, Case{1.0f, 10}, Case{-0.7f, 0}, Case{0.0f, 11}}) {
    SurfaceRecord3D srf[2] = {};
    srf[1].nr = 1;
    srf[1].nv = 4;
    srf[1].v[0] = 1, srf[1].v[1] = 2, srf[1].v[2] = 3, srf[1].v[3] = 4;
    srf[1].ctheta = c.ctheta;
    draw_surface_3d(1, srf, pt.data(), DRAW_ALL);
    EXPECT_EQ(c.inside, pixel(250, 150)) << c.ctheta;
    // The pixel just inside the lower left corner: row 199 is the last filled row, as row 200
    // belongs to the outline.
    EXPECT_EQ(c.inside, pixel(201, 199)) << c.ctheta;
    for (auto [x, y] : {std::pair{200, 100}, {300, 100}, {300, 200}, {200, 150}, {250, 200}})
      EXPECT_EQ(OUTLINE_COLOUR, pixel(x, y)) << c.ctheta << " at " << x << "," << y;
    // The last case fills nothing, so without this it would still show the fill of the case before
    // it.
    gr_clear_window();
  }
}

// The prompt line's text layer from its first cell.
std::string prompt_text() {
  const std::uint8_t* text = rtext[AREA_PROMPT];
  std::string s;
  for (int k = 0; k < 80 && text[k] != 0; ++k) s += static_cast<char>(text[k]);
  return s;
}

TEST_F(Screen, StepAndAnimateShowTheSurfaceOnThePromptLine) {
  std::vector<ScreenPoint> pt{{0, 0}, {200, 100}, {300, 100}, {250, 200}};
  SurfaceRecord3D srf[2] = {};
  srf[1].nr = 7;
  srf[1].nv = 3;
  srf[1].v[0] = 1, srf[1].v[1] = 2, srf[1].v[2] = 3;
  srf[1].ctheta = 0.5f;
  std::strcpy(srf[1].name, "floor");
  // Step: the wait ends as soon as a key is ready (here the end of the
  // empty key script); the outline is white again afterwards.
  draw_surface_3d(1, srf, pt.data(), DRAW_STEP);
  // The number takes five columns and the name thirteen, both aligned to the right.
  EXPECT_EQ(" Surface #    7;        floor;  cos(theta) =  0.500", prompt_text());
  EXPECT_EQ(OUTLINE_COLOUR, pixel(200, 100));
  EXPECT_EQ(5, pixel(250, 120));

  SurfaceRecord2D seg{};
  seg.nr = 12;
  seg.v[0] = 1;
  seg.v[1] = 2;
  std::strcpy(seg.name, "bottom");
  draw_surface_2d(seg, pt.data(), DRAW_STEP);
  EXPECT_EQ(" Surface #   12;       bottom", prompt_text());
}

TEST_F(Screen, AnimationPausesThreeTenthsOfASecond) {
  std::vector<ScreenPoint> pt{{0, 0}, {200, 100}, {300, 100}, {250, 200}};
  SurfaceRecord3D srf[2] = {};
  srf[1].nr = 3;
  srf[1].nv = 3;
  srf[1].v[0] = 1, srf[1].v[1] = 2, srf[1].v[2] = 3;
  srf[1].ctheta = 1.0f;
  // A tick is a hundredth of a second, so three tenths are 30 ticks.
  std::uint32_t start = plat::ticks();
  draw_surface_3d(1, srf, pt.data(), DRAW_ANIMATE);
  EXPECT_EQ(30u, plat::ticks() - start);  // the headless clock is virtual
  EXPECT_EQ(" Surface #    3", prompt_text());
  EXPECT_EQ(10, pixel(250, 120));
}

TEST_F(Screen, SegmentSideLineLiesToTheRightOfTravel) {
  struct Case {
    const char* what;
    ScreenPoint a, b;
    int side_dx, side_dy;  // offset of the dark red line
  };
  // Rows grow downwards, so the right-hand side of a line drawn rightwards is below it. A shallow
  // line is shifted by a row and a steep one by a column; at 100 pixels both ways the row wins.
  const Case cases[] = {
      {"left to right: one row below", {200, 100}, {300, 110}, 0, 1},
      {"right to left: one row above", {300, 100}, {200, 110}, 0, -1},
      {"top to bottom: one column to the left", {250, 50}, {260, 300}, -1, 0},
      {"bottom to top: one column to the right", {260, 300}, {250, 50}, 1, 0},
      {"exactly 45 degrees counts as shallow", {200, 100}, {300, 200}, 0, 1},
      {"zero length: a red point below", {400, 200}, {400, 200}, 0, 1},
  };
  for (const Case& c : cases) {
    ScreenPoint pt[3] = {{0, 0}, c.a, c.b};
    SurfaceRecord2D r{};
    r.nr = 1;
    r.v[0] = 1;
    r.v[1] = 2;
    draw_surface_2d(r, pt, DRAW_ALL);
    for (ScreenPoint p : {c.a, c.b}) {
      EXPECT_EQ(OUTLINE_COLOUR, pixel(p.x, p.y)) << c.what;
      EXPECT_EQ(SIDE_LINE_COLOUR, pixel(p.x + c.side_dx, p.y + c.side_dy)) << c.what;
      EXPECT_EQ(11, pixel(p.x - c.side_dx, p.y - c.side_dy)) << c.what;
    }
    // The third and fourth cases draw the same line in opposite directions. The third leaves dark
    // red at (259, 300), where the fourth expects the background.
    gr_clear_window();
  }
}

}  // namespace
}  // namespace viewer
