#include "tools/fixer/records.h"

#include <gtest/gtest.h>

#include "tools/fixer/memory_file.h"

namespace fendrel {
namespace {

using fendrel_test::InputText;
using fendrel_test::OutputText;

TEST(LineReader, SplitsAtLfDropsCrBeforeLfAndKeepsALastLineWithoutLf) {
  InputText in("T  title\r\nV 1 0 0 0\n\n! note\rinside\nE");
  LineReader reader(in.Stream());
  std::string line;
  std::vector<std::string> lines;
  while (reader.Next(line) == LineReader::LINE) lines.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"T  title", "V 1 0 0 0", "", "! note\rinside", "E"}), lines);
  EXPECT_EQ(5, reader.Number());
}

TEST(LineReader, RefusesALineLongerThanTheLimit) {
  InputText in("E\n" + std::string(MAX_LINE_CHARS, 'x') + "\n" + std::string(MAX_LINE_CHARS + 1, 'x') + "\n");
  LineReader reader(in.Stream());
  std::string line;
  EXPECT_EQ(LineReader::LINE, reader.Next(line));
  EXPECT_EQ(LineReader::LINE, reader.Next(line));
  EXPECT_EQ(MAX_LINE_CHARS, line.size());
  EXPECT_EQ(LineReader::TOO_LONG, reader.Next(line));
  EXPECT_EQ(3, reader.Number());
}

TEST(ScanSurface, TakesAllTenFieldsOrNothing) {
  struct Case {
    std::string line;
    bool ok;
  } cases[] = {
      {"S 1 1 2 3 4 0 0 0.9 floor", true},
      {"s\t7  21 -3 +4 0 12 3 9e-1 name ! comment", true},
      {"M 1 1 2 3 4 0 0 0.9", false},          // no name
      {"S 1 1 2 3.5 4 0 0 0.9 floor", false},  // real for an integer
      {"S 1 1 2 3 4 0 0", false},
      {"S 99999999999 1 2 3 4 0 0 0.9 floor", false},  // beyond int
      {"Surface 1 1 2 3 4 0 0 0.9 floor", false},      // letter only in the first column
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, ScanSurface(c.line).has_value()) << c.line;

  SurfaceRecord s = *ScanSurface("s\t7  21 -3 +4 0 12 3 9e-1 name ! comment");
  EXPECT_EQ('s', s.letter);
  EXPECT_EQ(7, s.nr);
  EXPECT_EQ(21, s.v[0]);
  EXPECT_EQ(-3, s.v[1]);
  EXPECT_EQ(4, s.v[2]);
  EXPECT_EQ(0, s.v[3]);
  EXPECT_EQ(12, s.base);
  EXPECT_EQ(3, s.cmb);
  EXPECT_EQ("9e-1", s.emit);
  EXPECT_EQ("name", s.name);
}

TEST(ScanSurface, KeepsLongWordsWhole) {
  std::string name(300, 'n');
  SurfaceRecord s = *ScanSurface("S 1 1 2 3 4 0 0 0.90000000000000000000000001 " + name);
  EXPECT_EQ("0.90000000000000000000000001", s.emit);
  EXPECT_EQ(name, s.name);
}

TEST(ScanVertex, NeedsNumberAndThreeFiniteCoordinates) {
  struct Case {
    std::string line;
    bool ok;
  } cases[] = {
      {"V 3 1.5 -2 3e2", true},       {"v 3 1 2 3 extra", true}, {"V 3 1 2", false},
      {"V 3 1 2 x", false},           {"V 3 1 2 inf", false},    {"V 3 1 2 1e39", false},
      {"V 3.0 1 2 3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, ScanVertex(c.line).has_value()) << c.line;
  VertexRecord v = *ScanVertex("V 3 1.5 -2 3e2");
  EXPECT_EQ(3, v.nr);
  EXPECT_EQ(1.5f, v.point.x);
  EXPECT_EQ(-2.0f, v.point.y);
  EXPECT_EQ(300.0f, v.point.z);
}

TEST(ScanObstruction, NeedsNumberAndFourVertices) {
  EXPECT_TRUE(ScanObstruction("O 11 1 2 3 4 ! side").has_value());
  EXPECT_FALSE(ScanObstruction("O 11 1 2 3").has_value());
}

TEST(WriteRecords, FixedLineFormats) {
  OutputText out;
  SurfaceRecord s = *ScanSurface("m 7 21 16 18 0 3 0 0.80 ceiling");
  WriteSurface(out.Stream(), s);
  s.nr = 11, s.cmb = 7;
  WriteSurface(out.Stream(), s, "-b");
  WriteVertex(out.Stream(), 21, {1.515f, 0.5f, -1234567.0f});
  WriteObstruction(out.Stream(), *ScanObstruction("o 14 3 5 13 11"));
  WriteLine(out.Stream(), "! kept as it was");
  EXPECT_EQ("M    7   21   16   18    0    3    0  0.80  ceiling\n"
            "M   11   21   16   18    0    3    7  0.80  ceiling-b\n"
            "V   21     1.515       0.5 -1.23457e+06\n"
            "O   14    3    5   13   11\n"
            "! kept as it was\n",
            out.Text());
}

TEST(ParseShortInt, WholeTextIsASixteenBitDecimalInteger) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"2", 2},       {" \t4", 4},          {"+2", 2},          {"-32768", -32768}, {"32767", 32767},
      {"32768", {}},  {"-32769", {}},       {"2 ", {}},         {"2x", {}},         {"", {}},
      {"-", {}},      {"0x4", {}},          {"4.0", {}},        {"+-2", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseShortInt(c.text)) << '"' << c.text << '"';
}

}  // namespace
}  // namespace fendrel
