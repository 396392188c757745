// docs/FORMATS.md against its example files and the programs: every example
// printed there is the file it names, and the programs read each file as the
// text says.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "docs/doc_test_support.h"
#include "viewer/core/geometry.h"
#include "viewer/core/test_support.h"

namespace {

using namespace doc_test;

const fs::path kDocs = fs::path(SOURCE_DIR) / "docs";

// The examples printed in FORMATS.md: a line "File `examples/NAME`:" and the
// fenced block right after it.
std::map<std::string, std::string> PrintedExamples() {
  std::istringstream in(ReadFile(kDocs / "FORMATS.md"));
  std::map<std::string, std::string> examples;
  const std::string head = "File `examples/", tail = "`:";
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > head.size() + tail.size() && line.starts_with(head) && line.ends_with(tail)) {
      const std::string name = line.substr(6, line.size() - 6 - tail.size());
      std::getline(in, line);
      EXPECT_EQ("```", line) << "no block after the name of " << name;
      std::string text;
      while (std::getline(in, line) && line != "```") text += line + "\n";
      EXPECT_EQ(0u, examples.count(name)) << name << " printed twice";
      examples[name] = text;
    }
  }
  return examples;
}

// A binary file as FORMATS.md prints it: offset, 16 bytes in hexadecimal, the
// bytes as text.
std::string HexDump(const std::string& bytes) {
  std::string dump;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    char piece[32];
    std::snprintf(piece, sizeof piece, "%5zu ", at);
    std::string line = piece, text;
    for (std::size_t i = at; i < at + 16; ++i) {
      if (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::snprintf(piece, sizeof piece, " %02x", c);
        line += piece;
        text += c >= 32 && c < 127 ? static_cast<char>(c) : '.';
      } else {
        line += "   ";
      }
    }
    dump += line + "  " + text + "\n";
  }
  return dump;
}

// A text file as printed: the carriage returns of CR LF line ends are not shown.
std::string WithoutCarriageReturns(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

bool IsBinary(const std::string& bytes) {
  for (char c : bytes)
    if ((static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\r') || static_cast<unsigned char>(c) > 126)
      return true;
  return false;
}

TEST(Formats, PrintedExamplesAreTheExampleFiles) {
  const std::map<std::string, std::string> printed = PrintedExamples();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(kDocs / "examples"))
    files.insert("examples/" + entry.path().filename().string());
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    ASSERT_EQ(1u, printed.count(f)) << "FORMATS.md does not print " << f;
    const std::string bytes = ReadFile(kDocs / f);
    EXPECT_EQ(IsBinary(bytes) ? HexDump(bytes) : WithoutCarriageReturns(bytes), printed.at(f));
  }
  for (const auto& [name, text] : printed) EXPECT_EQ(1u, files.count(name)) << name << " is not a file";
}

class FormatsRun : public Folder {
 protected:
  // The example copied into the test's folder.
  std::string Example(const std::string& name) {
    fs::copy_file(kDocs / "examples" / name, dir_ / name);
    return name;
  }
};

// Each geometry example reads without a message, in the form and with the
// counts the text gives it.
TEST_F(FormatsRun, GeometryExamplesReadWithoutAMessage) {
  const Outcome r = Run(PROG_Glarion, {"--check", Example("vertex-form.vs"), Example("shape-form.vs"),
                                       Example("shape-form-as-vertices.vs"), Example("section.vs")});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "vertex-form.vs: 0 errors, 0 warnings (3-D vertex form, 11 vertices, 4 surfaces)\n"
      "shape-form.vs: 0 errors, 0 warnings (3-D shape form, 20 vertices, 5 surfaces)\n"
      "shape-form-as-vertices.vs: 0 errors, 0 warnings (3-D vertex form, 19 vertices, 5 surfaces)\n"
      "section.vs: 0 errors, 0 warnings (2-D form, 8 vertices, 6 surfaces)\n",
      r.out);
  // The vertex-form example is flat everywhere: Fendrel leaves it as it is.
  const std::string before = ReadFile(dir_ / "vertex-form.vs");
  const Outcome fixed = Run(PROG_Fendrel, {"vertex-form.vs", "2"});
  EXPECT_EQ(0, fixed.status) << fixed.err;
  EXPECT_EQ(before, ReadFile(dir_ / "vertex-form.vs"));
}

// The VF pipeline of FORMATS.md: the binary duct converts to the text duct,
// Tolvane and Caldris write the gray file and the table (text and CSV) printed there.
TEST_F(FormatsRun, VFExamplesGiveThePrintedResults) {
  const Outcome text = Run(PROG_Quorrel, {Example("duct-bin.vf"), "duct.txt"});
  EXPECT_EQ(0, text.status) << text.err;
  EXPECT_EQ(ReadFile(kDocs / "examples/duct.vf"), ReadFile(dir_ / "duct.txt"));
  EXPECT_EQ(32u + 4u * 3u * 5u, fs::file_size(dir_ / "duct-bin.vf"));

  const Outcome gray = Run(PROG_Tolvane, {Example("duct.vf"), Example("duct.em"), "gray.vf"});
  EXPECT_EQ(0, gray.status) << gray.err;
  EXPECT_EQ(ReadFile(kDocs / "examples/duct-gray.vf"), ReadFile(dir_ / "gray.vf"));

  const Outcome heat = Run(PROG_Caldris, {"--csv", "heat.csv", "gray.vf", Example("duct.tk"), "heat.txt"});
  EXPECT_EQ(0, heat.status) << heat.err;
  EXPECT_EQ(ReadFile(kDocs / "examples/duct-heat.txt"), ReadFile(dir_ / "heat.txt"));
  EXPECT_EQ(ReadFile(kDocs / "examples/duct-heat.csv"), ReadFile(dir_ / "heat.csv"));
  EXPECT_EQ(std::string::npos, (gray.err + heat.err).find("line skipped"));
}

// The worked example of the shape form: every corner and normal is the one of
// the same geometry written in the vertex form.
class ShapeForm : public viewer::testing::CoreTest {};

struct Placed {
  std::vector<std::vector<viewer::Vec3>> corners;
  std::vector<viewer::Vec3> normals;
};

Placed LoadCorners(const std::string& name) {
  const viewer::testing::Outcome o = viewer::testing::load(ReadFile(kDocs / "examples" / name));
  EXPECT_EQ(-1, o.status) << o.console;
  EXPECT_EQ("", o.console);
  Placed p;
  for (int i = 1; i <= viewer::_ntot; ++i) {
    const viewer::SurfaceRecord3D& s = viewer::SRF3[i];
    std::vector<viewer::Vec3> c;
    for (int k = 0; k < s.nv; ++k) c.push_back(viewer::XYZ[s.v[k]]);
    p.corners.push_back(c);
    p.normals.push_back(s.dc);
  }
  return p;
}

TEST_F(ShapeForm, WorkedExampleMatchesItsVertexForm) {
  const Placed shapes = LoadCorners("shape-form.vs");
  viewer::testing::reset_core();
  const Placed vertices = LoadCorners("shape-form-as-vertices.vs");
  ASSERT_EQ(5u, shapes.corners.size());
  ASSERT_EQ(vertices.corners.size(), shapes.corners.size());
  auto near = [](const viewer::Vec3& a, const viewer::Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
  };
  for (std::size_t i = 0; i < shapes.corners.size(); ++i) {
    SCOPED_TRACE("surface " + std::to_string(i + 1));
    ASSERT_EQ(vertices.corners[i].size(), shapes.corners[i].size());
    for (std::size_t k = 0; k < shapes.corners[i].size(); ++k) {
      const viewer::Vec3 a = shapes.corners[i][k], b = vertices.corners[i][k];
      EXPECT_TRUE(near(a, b)) << "corner " << k + 1 << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                              << b.x << ", " << b.y << ", " << b.z << ")";
    }
    EXPECT_TRUE(near(shapes.normals[i], vertices.normals[i]));
  }
  // The facing directions the text states: floor +z, north wall -y, east wall -x, panel (0, sin 60, cos 60).
  const viewer::Vec3 facing[] = {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0.8660254f, 0.5f}};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(near(facing[i], shapes.normals[i])) << "surface " << i + 1;
}

}  // namespace
