/*
 * Feeds small geometry texts to the reader and checks the messages, the exit status and the
 * records it leaves behind. Most tests go through load, which returns the console text and a
 * status that is -1 when the run goes on; the control line and missing-format tests call
 * read_control and read_geometry directly under run_captured. Results are then read from globals
 * such as SRF3, SRF2, XYZ and the counts, whose indexes start at 1. Message tests build the
 * expected console text from Msg entries, while the geometry tests compare stored floats, some of
 * them bit for bit.
 */
#include "viewer/core/getdat.h"

#include <cmath>
#include <string>
#include <vector>

#include "viewer/core/glarion.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"
#include "viewer/core/test_support.h"

namespace viewer {
namespace {

using testing::CoreTest;
using testing::load;
using testing::run_captured;

// Console text with the source line numbers of the origin lines as "#".
std::string without_line_numbers(const std::string& console) {
  // The origin lines carry source line numbers that shift with edits to the reader, so they are
  // masked to match the "#" that console_lines writes.
  return testing::mask_numbers_after(console, "line: ");
}

// One expected console message; mode is a MSG_ code and doubles as the index into msg_labels.
struct Msg {
  int mode;
  const char* module;
  const char* text;  // the message line without its leading blank
};

// Builds the console text for a list of messages in order: a blank and the text, then the label
// with the origin. A text that starts with its own blank, such as " Replacing surface 1",
// therefore shows two. An empty list gives an empty string, so a case without messages demands a
// silent console.
std::string console_lines(const std::vector<Msg>& msgs) {
  std::string out;
  for (const Msg& m : msgs)
    out += std::string(" ") + m.text + "\n" + msg_labels[m.mode] + "      file/function: " +
           m.module + ",    line: #\n";
  return out;
}

// Closes every case below that has a MSG_ERROR entry: errors are collected while reading goes on,
// and this fatal message ends the run. Warnings alone do not bring it.
const Msg FIX = {MSG_FATAL, "getdat", "Fix errors in input data"};

// Vertices 1 to 4 are a 4 by 3 floor at z = 0, 5 to 8 a unit square inside it, and 9 and 10 lie
// one unit above 1 and 2. Both squares run counterclockwise seen from above, so their normals
// point to +z. Many cases rely on there being exactly ten vertices and on 9 and 10 being off the
// floor plane.
const char* const ROOM_VERTICES =
    "V 1  0 0 0\nV 2  4 0 0\nV 3  4 3 0\nV 4  0 3 0\n"
    "V 5  1 1 0\nV 6  2 1 0\nV 7  2 2 0\nV 8  1 2 0\n"
    "V 9  0 0 1\nV 10 4 0 1\n";

// Puts the vertices ahead of the surfaces, as the reader demands, and adds the end line. Cases
// about vertex order or a missing format line value write out their whole file instead.
std::string room(const std::string& surfaces) {
  return std::string("T  Floor with subsurface\nF 3\nC list=1 encl=0\n! vertices\n") +
         ROOM_VERTICES + surfaces + "E\n";
}

// After the surface number and four vertices come the base surface, the surface to combine with,
// the emittance and the name; 0 means no base or no combining.
const char* const FLOOR = "S 1  1 2 3 4  0 0  0.9  floor\n";
// Lies in the floor's plane with base 1 and turns the same way as the floor. Cases reverse it to 5
// 8 7 6 to make it face the other way.
const char* const PATCH = "S 2  5 6 7 8  1 0  0.8  patch\n";
// An obstruction line ends after its vertices. Its number is 3, so it must follow two other
// surfaces to be in sequence.
const char* const WALL = "O 3  1 2 10 9\n";

// One input with its whole expected console output, messages in the order they are printed.
struct BadFile {
  const char* what;
  std::string text;
  std::vector<Msg> messages;
  int status;  // -1: the run goes on
};

class Reader : public CoreTest {};

// Errors in the records let reading continue to the end line, so one file can show several
// messages before the closing fatal one. A zero area, reading past the end of the file and an
// empty surface array stop the run at once, which is why those cases lack FIX; the junk line after
// the sliver shows that nothing more is read.
TEST_F(Reader, EachBadRecordDrawsItsMessagesAndTheRunStopsOnceAtTheEnd) {
  // Two cases make the pre-scan and the reading pass disagree. An F line without a value hides the
  // next line from the pre-scan: with V 9 hidden, three vertices are counted but four V lines are
  // read, so 9, 1, 2 and 3 arrive in places 1 to 4 and the last is also beyond the count. The star
  // line does the reverse: V 11 and S 2 are counted but not read, giving one left over of each
  // kind. In the bad number case the emittance warning quotes the typed word "high", not a value.
  const BadFile cases[] = {
      {"valid room", room(std::string(FLOOR) + PATCH + WALL), {}, -1},
      {"vertex numbered 7 in sixth place",
       "F 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nV 4 0 1 0\nV 5 0 0 1\nV 7 0 1 1\n"
       "S 1 1 2 3 4 0 0 0.5 a\nE\n",
       {{MSG_ERROR, "getdat", "Vertex out of sequence:7"}, FIX}, EXIT_FATAL},
      {"vertex numbers out of range",
       room("S 1  11 2 0 -1  0 0  0.9  floor\n"),
       {{MSG_ERROR, "getdat", "Improper first vertex:1"},
        {MSG_ERROR, "getdat", "Improper third vertex:1"},
        {MSG_ERROR, "getdat", "Improper fourth vertex:1"}, FIX}, EXIT_FATAL},
      // Vertex 4 still holds zeros at the surface line: it would read as the
      // first corner again (a false "invalid area") or pass without a word.
      {"vertices defined after the surfaces that use them",
       "F 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nS 1 1 2 3 4 0 0 0.5 a\nV 4 0 1 0\n"
       "S 2 1 2 3 4 0 0 0.5 b\nO 3 2 3 5 0\nV 5 1 0 1\nE\n",
       {{MSG_ERROR, "getdat", "Vertex 4 must be defined before surface 1"},
        {MSG_ERROR, "getdat", "Vertex 5 must be defined before surface 3"}, FIX}, EXIT_FATAL},
      {"surface numbering",
       room("S 1  1 2 3 4  0 0  0.9  floor\nO 2  1 2 10 9\nS 3  5 6 7 8  0 0  0.8  patch\n"),
       {{MSG_ERROR, "getdat", "Obstruction surface out of sequence:2"},
        {MSG_ERROR, "getdat", "Radiating surface out of sequence:3"}, FIX}, EXIT_FATAL},
      {"surface out of sequence", room(std::string(FLOOR) + "S 5  5 6 7 8  1 0  0.8  patch\n"),
       {{MSG_ERROR, "getdat", "Surface out of sequence:5"},
        {MSG_ERROR, "getdat", "Radiating surface out of sequence:5"}, FIX}, EXIT_FATAL},
      {"base out of range", room(std::string(FLOOR) + "S 2  5 6 7 8  3 0  0.8  patch\n"),
       {{MSG_ERROR, "getdat", "Improper base surface number:3"}, FIX}, EXIT_FATAL},
      {"mask without base", room(std::string(FLOOR) + "M 2  5 8 7 6  0 0  0.8  mask\n"),
       {{MSG_ERROR, "getdat", "A valid base surface number is required for surface 2"}, FIX},
       EXIT_FATAL},
      {"subsurface before its base",
       room("S 1  5 6 7 8  2 0  0.8  patch\nS 2  1 2 3 4  0 0  0.9  floor\n"),
       {{MSG_ERROR, "getdat", "Subsurface 1 must be after base surface 2"}, FIX}, EXIT_FATAL},
      {"combine with itself and an obstruction",
       room("S 1  1 2 3 4  0 0  0.9  floor\nS 2  5 6 7 8  1 2  0.8  patch\n"
            "S 3  1 2 10 9  0 4  0.8  wall\nO 4  1 2 10 9\n"),
       {{MSG_ERROR, "getdat", "Must combine surface with previous surface:2"},
        {MSG_ERROR, "getdat", "Must combine surface with previous surface:4"},
        {MSG_ERROR, "getdat", "Improper combine surface number:4"}, FIX}, EXIT_FATAL},
      {"chained and negative combine",
       room("S 1  1 2 3 4  0 0  0.9  floor\nS 2  5 6 7 8  1 1  0.8  patch\n"
            "S 3  1 2 10 9  0 2  0.8  wall\nS 4  1 2 10 9  0 -1  0.8  wall2\n"),
       {{MSG_ERROR, "getdat", "May not chain combined surfaces:2"},
        {MSG_ERROR, "getdat", "Improper combine surface number:-1"}, FIX}, EXIT_FATAL},
      {"emittances out of limits (warnings only)",
       room("S 1  1 2 3 4  0 0  1  floor\nS 2  5 6 7 8  1 0  0.0001  patch\n"),
       {{MSG_WARNING, "getdat", " Replacing surface 1 emittance (1) with 0.999"},
        {MSG_WARNING, "getdat", " Replacing surface 2 emittance (0.0001) with 0.001"}}, -1},
      {"quadrilateral not flat", room("S 1  1 2 3 9  0 0  0.9  warped\n"),
       {{MSG_ERROR, "getdat", "Vertices not in common plane, surface 1"}, FIX}, EXIT_FATAL},
      {"degenerate triangle ends at once", room("S 1  1 5 7 0  0 0  0.9  sliver\nS 2  x\n"),
       {{MSG_FATAL, "getdat", "Vertices give invalid area, surface 1"}}, EXIT_FATAL},
      {"subsurface facing away", room(std::string(FLOOR) + "S 2  5 8 7 6  1 0  0.8  patch\n"),
       {{MSG_ERROR, "getdat", " Subsurface 2 should face same direction as base"}, FIX},
       EXIT_FATAL},
      {"mask facing along its base", room(std::string(FLOOR) + "M 2  5 6 7 8  1 0  0.8  mask\n"),
       {{MSG_ERROR, "getdat", " Mask/null surfacee 2 should face opposite direction as base"}, FIX},
       EXIT_FATAL},
      {"subsurface off the base plane", room(std::string(FLOOR) + "S 2  1 2 10 9  1 0  0.8  wall\n"),
       {{MSG_ERROR, "getdat", " Subsurface 2 not in plane of base 1"}, FIX}, EXIT_FATAL},
      {"undefined identifiers (warnings only)", room(std::string("Q 1 2\nG 7\nX 9\n") + FLOOR),
       {{MSG_WARNING, "getdat", "Undefined input identifier"}}, -1},
      {"fields that are no numbers", room("S 1  1 2 3 4x  0 0  high  floor\n"),
       {{MSG_ERROR, "misc", "Bad integer: 4x"}, {MSG_ERROR, "misc", "Bad float value: high"},
        {MSG_WARNING, "getdat", " Replacing surface 1 emittance (high) with 0.001"}, FIX}, EXIT_FATAL},
      {"missing end line", "F 3\nV 1 0 0 0\n",
       {{MSG_FATAL, "misc", "Attempt to read past end-of-file"}}, EXIT_FATAL},
      {"end line without a line end", room(FLOOR).substr(0, room(FLOOR).size() - 1),
       {{MSG_FATAL, "misc", "Attempt to read past end-of-file"}}, EXIT_FATAL},
      {"invalid format before a valid one", "F 3b\n" + room(FLOOR),
       {{MSG_ERROR, "getdat", "Invalid input geometry: 3b"}, FIX}, EXIT_FATAL},
      {"bad control values", "C eps=0.01 list=x encl\n" + room(FLOOR),
       {{MSG_ERROR, "getdat", "Bad integer value: x"}, {MSG_ERROR, "getdat", "Bad integer value: "},
        FIX}, EXIT_FATAL},
      {"format line without value hides a vertex line from the count",
       "F 3\nF\nV 9 9 9 9\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nS 1 1 2 3 0 0 0 0.5 t\nE\n",
       {{MSG_ERROR, "getdat", "Vertex out of sequence:9"},
        {MSG_ERROR, "getdat", "Vertex out of sequence:1"},
        {MSG_ERROR, "getdat", "Vertex out of sequence:2"},
        {MSG_ERROR, "getdat", "Vertex out of sequence:3"},
        {MSG_ERROR, "getdat", "Vertex line beyond the counted vertices:3"}, FIX}, EXIT_FATAL},
      {"format line without value hides a surface line from the count",
       "F 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nF\nS 1 1 2 3 0 0 0 0.5 a\nS 1 1 2 3 0 0 0 0.5 b\nE\n",
       {{MSG_ERROR, "getdat", "Surface out of sequence:1"},
        {MSG_ERROR, "getdat", "Surface line beyond the counted surfaces:1"}, FIX}, EXIT_FATAL},
      {"records after a star line are counted but never read",
       room(std::string(FLOOR) + "*\nV 11 1 1 1\nS 2  5 6 7 8  1 0  0.8  patch\n"),
       {{MSG_ERROR, "getdat", "Vertex lines not read before the end of data:1"},
        {MSG_ERROR, "getdat", "Surface lines not read before the end of data:1"}, FIX}, EXIT_FATAL},
      {"coordinates whose sums leave the float range",
       "F 3\nV 1 3e38 0 0\nV 2 3e38 1 0\nV 3 3e38 0 1\nS 1 1 2 3 0 0 0 0.5 far\nE\n",
       {{MSG_ERROR, "getdat", "Vertex coordinates out of range, surface 1"}, FIX}, EXIT_FATAL},
      {"no surfaces at all", "F 3\nV 1 0 0 0\nE\n",
       {{MSG_FATAL, "heap", "Max index < min index: SRF3"}}, EXIT_FATAL},
      {"shape form: unknown shape and a vertex line",
       "F 3a\nV 1 0 0 0\nS 1 Z 0 0 0.5 a\n0 0 0 0 0 1 1\nE\n",
       {{MSG_WARNING, "getdat", "Undefined input identifier"},
        {MSG_ERROR, "getdat", "invalid shape identifier"},
        {MSG_ERROR, "getdat", " Incorrect number of vertices"}, FIX}, EXIT_FATAL},
      {"2-D: obstruction number, base and mask line",
       "F 2\nV 1 0 0\nV 2 1 0\nV 3 1 1\nS 1 1 2 1 0 0 0.5 a\nS 2 2 3 0 2 0 0.5 b\n"
       "M 3 1 3 0 1 0 0.5 m\nE\n",
       {{MSG_ERROR, "getdat", "Improper obstruction surface number:1"},
        {MSG_ERROR, "getdat", "Subsurface 2 must be after base surface 2"},
        {MSG_WARNING, "getdat", "Undefined input identifier"}, FIX}, EXIT_FATAL},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = load(c.text);
    // The full text is compared, so a missing, extra or reordered message fails the case.
    EXPECT_EQ(console_lines(c.messages), without_line_numbers(out.console));
    EXPECT_EQ(c.status, out.status);
  }
}

// Vertices 1, 5 and 7 are (0,0,0), (1,1,0) and (2,2,0), on one line, so the triangle has no area.
TEST_F(Reader, DegenerateTriangleLogsItsCornersBeforeTheMessage) {
  // Set up ahead of load so that it catches what the reader logs.
  testing::CapturedLog log;
  auto out = load(room("S 1  1 5 7 0  0 0  0.9  sliver\n"));
  EXPECT_EQ(EXIT_FATAL, out.status);
  // The cut keeps the line end before the fatal label. Without that label find gives npos, adding
  // 1 wraps to 0, and the empty result fails the comparison.
  EXPECT_EQ(
      "Vertices:\n  0.000000  0.000000  0.000000\n  1.000000  1.000000  0.000000\n"
      "  2.000000  2.000000  0.000000\n"
      " Vertices give invalid area, surface 1\n",
      log.text().substr(0, log.text().find("\n *** fatal") + 1));
}

// With azimuth and tilt 0 a shape point (u, v) lands at (x0 - u, y0 - v). From the origin (1, 2)
// the points (0,-1), (1,-1) and (2,-1) become (1,3), (0,3) and (-1,3), again on one line.
TEST_F(Reader, ShapeFormDegenerateTriangleLogsItsPlacedCorners) {
  // z0 typed as -0 and points below the shape's origin: the full rotation
  // (with the plane's third coordinate 0) gives +0 for every z.
  testing::CapturedLog log;
  auto out = load("F 3a\nS 1 T 0 0 0.5 line\n1 2 -0 0 0  0 -1  1 -1  2 -1\nE\n");
  EXPECT_EQ(EXIT_FATAL, out.status);
  EXPECT_EQ(
      "Vertices:\n  1.000000  3.000000  0.000000\n  0.000000  3.000000  0.000000\n"
      "  -1.000000  3.000000  0.000000\n"
      " Vertices give invalid area, surface 1\n",
      log.text().substr(0, log.text().find("\n *** fatal") + 1));
}

// The last F line wins, "Vertex" counts as a V line by its first letter, and a lower-case e ends
// the data, so S 9 is not counted. The title loses just the T and one blank; its other blanks
// stay.
TEST_F(Reader, PrescanCountsReadsTitleAndControlWords) {
  auto out = load("T   Two rooms  \nC list=5,encl = 1\nF 3\nF 2\nC eps 7 encl=0\n"
                  "V 1 0 0\nV 2 1 0\nVertex 3 1 1\nS 1 1 2 0 0 0 0.5 a\nS 2 2 3 0 0 0 0.5 b\n"
                  "O 3 1 3\ne\nS 9 junk\n");
  EXPECT_EQ(-1, out.status) << out.console;
  EXPECT_EQ(FORM_2D, input_form);
  EXPECT_STREQ("  Two rooms  ", title);
  EXPECT_EQ(3, _nvrt);
  EXPECT_EQ(2, _nsrf);
  EXPECT_EQ(1, nobs);
  // Two S lines and one O line: obstructions count in the total but not in _nsrf.
  EXPECT_EQ(3, _ntot);
  EXPECT_EQ(5, list_level);
  // The later encl=0 does not clear the flag that encl = 1 has set.
  EXPECT_EQ(1, encl_flag);
}

// Blanks, commas and "=" separate a word from its value, but a tab alone does not, so "list\t2"
// sets nothing and raises no error. In "eps list=4" the word list is taken as the value of eps, so
// the level stays 0. "list=40000 encl" counts two errors, one for the refused number and one for
// the missing value.
TEST_F(Reader, ControlLinesSetListLevelAndEnclosureFlag) {
  struct Case {
    const char* text;
    int list, encl, errors;
  } cases[] = {{"list=2", 2, 0, 0},          {"list = 2", 2, 0, 0},   {"list 2", 2, 0, 0},
               {"LIST,2", 2, 0, 0},          {"eps=0.01 list=2", 2, 0, 0},
               {"encl=0", 0, 0, 0},          {"Encl=3", 0, 1, 0},     {"encl=1 encl=0", 0, 1, 0},
               {"list=x", 0, 0, 1},          {"list=\t2", 2, 0, 0},  {"list\t2", 0, 0, 0},
               {"list=40000 encl", 0, 0, 2}, {"eps list=4", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The enclosure flag is not cleared by encl=0 and error_count adds up, so without the reset
    // one case would show in the next.
    testing::reset_core();
    auto out = run_captured([&] { read_control(c.text); });
    EXPECT_EQ(c.list, list_level);
    EXPECT_EQ(c.encl, encl_flag);
    EXPECT_EQ(c.errors, error_count) << out.console;
  }
}

TEST_F(Reader, VertexFormRecordsHoldFieldsAndDerivedValues) {
  auto out = load(room("S 1  1 2 3 4  0 0  0.9  floor_of_room\nS 2  5 6 8 0  1 0  0.8  tri\n" +
                       std::string("O 3  1 2 10 9\n")));
  ASSERT_EQ(-1, out.status) << out.console;
  const SurfaceRecord3D& floor = SRF3[1];
  EXPECT_EQ(RSRF, floor.type);
  EXPECT_EQ(4, floor.nv);
  // Names are cut to 11 characters.
  EXPECT_STREQ("floor_of_ro", floor.name);
  EXPECT_FLOAT_EQ(12.0f, floor.area);
  EXPECT_FLOAT_EQ(2.0f, floor.ctd.x);
  EXPECT_FLOAT_EQ(1.5f, floor.ctd.y);
  // Distance from the centroid (2, 1.5) to a corner: the root of 4 + 2.25 is 2.5.
  EXPECT_FLOAT_EQ(2.5f, floor.rc);
  EXPECT_FLOAT_EQ(1.0f, floor.dc.z);
  EXPECT_FLOAT_EQ(0.0f, floor.hc);
  const SurfaceRecord3D& tri = SRF3[2];
  EXPECT_EQ(SUBS, tri.type);
  EXPECT_EQ(3, tri.nv);
  // In the vertex form a triangle keeps 0 as its fourth vertex; the shape form stores a number
  // there, so nv is what tells the two kinds apart.
  EXPECT_EQ(0, tri.v[3]);
  EXPECT_FLOAT_EQ(0.5f, tri.area);
  // The line says 0.8, but the record holds 0.9, the emittance of its base, the floor.
  EXPECT_FLOAT_EQ(0.9f, floor.emit);
  const SurfaceRecord3D& wall = SRF3[3];
  EXPECT_EQ(OBSO, wall.type);
  EXPECT_EQ(0, wall.base);
  EXPECT_EQ(0, wall.cmb);
  // The lower emittance limit of 0.001 is not applied to an obstruction.
  EXPECT_EQ(0.0f, wall.emit);
  EXPECT_STREQ("", wall.name);
  EXPECT_FLOAT_EQ(-1.0f, wall.dc.y);  // 1, 2, 10, 9 turn counterclockwise seen from -y
  EXPECT_EQ(3, wall.nr);
}

// For the first surface the x sum is 6.6 and the mean 1.65. Rounded once, that would be
// 0x1.a66666p+0f; the expected 0x1.a66668p+0f shows the rounding of the float sums on the way.
TEST_F(Reader, DerivedFieldsKeepTheWidthOfEveryStoredIntermediate) {
  // A tilted quadrilateral and a triangle on three of its corners, with
  // coordinates that are not exact in binary: the centroid summed in float,
  // the normal's components formed in double from the float coordinates and
  // stored as floats, the radius and plane constant from double products.
  auto out = load("F 3\nV 1 0.1 0.2 1.07\nV 2 3.3 0.4 2.07\nV 3 2.9 2.6 2.39\nV 4 0.3 2.2 1.53\n"
                  "S 1 1 2 3 4 0 0 0.5 q\nS 2 1 2 3 0 0 0 0.5 t\nE\n");
  ASSERT_EQ(-1, out.status) << out.console;
  // The plane constant hc is minus the dot product of the normal and a point of the plane, hence
  // negative here.
  struct Expected {
    float ctd[3], dc[3], rc, area, hc;
  } expected[2] = {
      {{0x1.a66668p+0f, 0x1.599998p+0f, 0x1.c3d708p+0f},
       {-0x1.20fd4ep-2f, -0x1.8151bcp-3f, 0x1.e1a62ap-1f},
       0x1.06928ap+1f, 0x1.a05c8ep+2f, -0x1.e1a624p-1f},
      {{0x1.0ccccep+1f, 0x1.11111p+0f, 0x1.d7e4bp+0f},
       {-0x1.20fd4cp-2f, -0x1.8151c4p-3f, 0x1.e1a62ap-1f},
       0x1.280aap+1f, 0x1.e464fap+1f, -0x1.e1a624p-1f},
  };
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const SurfaceRecord3D& r = SRF3[i];
    const Expected& e = expected[i - 1];
    // Exact comparison is intended: a change of width or of the order of operations can move the
    // last bit.
    EXPECT_EQ(e.ctd[0], r.ctd.x);
    EXPECT_EQ(e.ctd[1], r.ctd.y);
    EXPECT_EQ(e.ctd[2], r.ctd.z);
    EXPECT_EQ(e.dc[0], r.dc.x);
    EXPECT_EQ(e.dc[1], r.dc.y);
    EXPECT_EQ(e.dc[2], r.dc.z);
    EXPECT_EQ(e.rc, r.rc);
    EXPECT_EQ(e.area, r.area);
    EXPECT_EQ(e.hc, r.hc);
  }
}

// The triangle normals are (0, -0.01, 1) and (-0.01, 0, 1), each divided by the root of 1.0001.
// Their mean is not scaled back to length 1, and that shortening goes with the quadrilateral not
// being flat.
TEST_F(Reader, WarpedQuadrilateralHasAShortenedMeanNormal) {
  // The corner of vertex 3 lifted by 0.01: flat enough is not asked here,
  // the mean of the two triangle normals is.
  auto out = load("F 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.01\nV 4 0 1 0\nS 1 1 2 3 4 0 0 0.5 w\nE\n");
  EXPECT_EQ(EXIT_FATAL, out.status);
  // The record is filled before the flatness error is raised, so it can be read after the fatal
  // end.
  const SurfaceRecord3D& w = SRF3[1];
  double n0z = 1 / std::sqrt(1 + 0.01 * 0.01);  // normal of (P0, P1, P2), equal for (P2, P3, P0)
  EXPECT_NEAR(n0z, w.dc.z, 1e-6);
  EXPECT_NEAR(-0.005 * n0z, w.dc.x, 1e-6);
  EXPECT_NEAR(-0.005 * n0z, w.dc.y, 1e-6);
  double len = std::sqrt(double(w.dc.x) * w.dc.x + double(w.dc.y) * w.dc.y + double(w.dc.z) * w.dc.z);
  // The length is about 0.999975, a gap much wider than float rounding.
  EXPECT_LT(len, 1.0);
  // The area is the sum of the two triangles, each half the root of 1.0001.
  EXPECT_NEAR(2 * 0.5 * std::sqrt(1 + 0.01 * 0.01), w.area, 1e-6);
  EXPECT_NE(std::string::npos, out.console.find(" Vertices not in common plane, surface 1\n"));
}

// The placement holds the origin x, y, z, the azimuth and tilt in degrees, then the rectangle's
// width and height.
struct ShapeCase {
  const char* what;
  const char* placement;
  Vec3 corners[4];
  Vec3 normal;
};

// The second corner is the placement point itself; the first lies one height from it and the third
// one width. With both angles 90 the width of 2 runs along +y, the height of 1 along +z, and the
// normal points to +x.
TEST_F(Reader, ShapeFormPlacesRectanglesByAzimuthAndTilt) {
  const ShapeCase cases[] = {
      {"a = 0, t = 0", "0 0 0 0 0 2 1", {{0, -1, 0}, {0, 0, 0}, {-2, 0, 0}, {-2, -1, 0}}, {0, 0, 1}},
      {"a = 90, t = 90", "5 0 0 90 90 2 1", {{5, 0, 1}, {5, 0, 0}, {5, 2, 0}, {5, 2, 1}}, {1, 0, 0}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = load(std::string("F 3a\nS 1 R 0 0 0.5 plate\n") + c.placement + "\nE\n");
    ASSERT_EQ(-1, out.status) << out.console;
    // The file has no V lines; the pre-scan reserves four vertices for each surface of this form.
    EXPECT_EQ(4, _nvrt);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(c.corners[k].x, XYZ[k + 1].x, 1e-6);
      EXPECT_NEAR(c.corners[k].y, XYZ[k + 1].y, 1e-6);
      EXPECT_NEAR(c.corners[k].z, XYZ[k + 1].z, 1e-6);
      EXPECT_EQ(k + 1, SRF3[1].v[k]);
    }
    EXPECT_NEAR(c.normal.x, SRF3[1].dc.x, 1e-6);
    EXPECT_NEAR(c.normal.y, SRF3[1].dc.y, 1e-6);
    EXPECT_NEAR(c.normal.z, SRF3[1].dc.z, 1e-6);
    EXPECT_FLOAT_EQ(2.0f, SRF3[1].area);
  }
}

// The third corner has x = 1.5 - 2.2 cos 30 = -0.405 and y = -0.25 + 2.2 sin 30 = 0.85. The upper
// corners have z = 2 + 1.3 sin 60 = 3.126.
TEST_F(Reader, ShapeFormPlacementAtOddAnglesIsRoundedOnlyWhenStored) {
  // a = 30, t = 60: angles and products in double, each corner rounded once.
  auto out = load("F 3a\nS 1 R 0 0 0.5 p\n1.5 -0.25 2 30 60 2.2 1.3\nE\n");
  ASSERT_EQ(-1, out.status) << out.console;
  const Vec3 corners[4] = {{0x1.2cccccp+0f, -0x1.a03698p-1f, 0x1.901b4cp+1f},
                           {1.5f, -0.25f, 2.0f},
                           {-0x1.9efb6ap-2f, 0x1.b33334p-1f, 2.0f},
                           {-0x1.75e41ap-1f, 0x1.25f93ap-2f, 0x1.901b4cp+1f}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(corners[k].x, XYZ[k + 1].x);
    EXPECT_EQ(corners[k].y, XYZ[k + 1].y);
    EXPECT_EQ(corners[k].z, XYZ[k + 1].z);
  }
}

// The fixed four vertices a surface make the second surface start at vertex 5. The triangle's
// numbers are spread over three lines, so the reader must take them across line ends.
TEST_F(Reader, ShapeFormTriangleOwnsFourVerticesTheFourthAtItsThirdCorner) {
  auto out = load("F 3A\nS 1 T 0 0 0.5 tri\n0 0 0 0 0\n0 0 1 0\n0 1\nO 2 Q\n0 0 1 0 0 0 0 1 0 1 1 0 1\nE\n");
  ASSERT_EQ(-1, out.status) << out.console;
  EXPECT_EQ(8, _nvrt);
  EXPECT_EQ(3, SRF3[1].nv);
  EXPECT_EQ(4, SRF3[1].v[3]);
  EXPECT_EQ(XYZ[3].x, XYZ[4].x);
  EXPECT_EQ(XYZ[3].y, XYZ[4].y);
  EXPECT_EQ(XYZ[3].z, XYZ[4].z);
  EXPECT_EQ(OBSO, SRF3[2].type);
  EXPECT_EQ(5, SRF3[2].v[0]);
  EXPECT_FLOAT_EQ(1.0f, XYZ[5].z);
}

// The third number after the surface number is an obstruction and the fourth a base. Surface 2
// names obstruction 4 and gets type -2; surface 3 names a base as well and gets -1.
TEST_F(Reader, TwoDimensionalRecordsAndTheirEndPoints) {
  auto out = load("F 2\nV 1 0 0\nV 2 1 0\nV 3 1 2\nS 1 1 2 0 0 0 1.0 a\nS 2 2 3 4 0 0 0.5 b\n"
                  "S 3 2 3 4 1 1 0.5 c\nO 4 3 1\nE\n");
  ASSERT_EQ(-1, out.status) << out.console;
  EXPECT_EQ(0, SRF2[1].type);
  EXPECT_EQ(1.0f, SRF2[1].emit);  // no limits in 2-D
  EXPECT_EQ(-2, SRF2[2].type);
  EXPECT_EQ(-1, SRF2[3].type);
  EXPECT_EQ(1, SRF2[3].cmb);
  EXPECT_EQ(0, SRF2[4].type);
  EXPECT_STREQ("", SRF2[4].name);
  EXPECT_EQ(2.0f, SRF2[2].end[1].y);
  // End points keep the typed order: O 4 runs from vertex 3 at x = 1 to vertex 1 at x = 0.
  EXPECT_EQ(1.0f, SRF2[4].end[0].x);
  EXPECT_EQ(0.0f, SRF2[4].end[1].x);
}

// The pre-scan finds no form, and read_geometry stops before it allocates the arrays.
TEST_F(Reader, FileWithoutFormatLineIsFatalBeforeAnyReading) {
  testing::set_input("T no format\nV 1 0 0 0\nE\n");
  auto out = run_captured([] { read_geometry(); });
  EXPECT_EQ(EXIT_FATAL, out.status);
  EXPECT_EQ(console_lines({{MSG_FATAL, "glarion",
                            "No valid format line (F 2, F 3 or F 3a) in input file: "}}),
            without_line_numbers(out.console));
  // A null pointer here shows that allocate_and_read was not reached.
  EXPECT_EQ(nullptr, XYZ);
}

}  // namespace
}  // namespace viewer
