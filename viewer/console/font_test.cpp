/*
 * Checks the built font through glyph_rows: the pixel rows on which characters start and end,
 * which codes are blank, that printable characters differ, and the exact bytes of the block codes.
 * The placement tests use inked_rows, whose first and last entries are a glyph's top and bottom
 * inked row.
 */
#include "viewer/console/font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace viewer {
namespace {

// Pixel rows of a glyph that hold at least one foreground pixel.
std::vector<int> inked_rows(int code) {
  std::vector<int> rows;
  for (int r = 0; r < GLYPH_ROWS; ++r)
    if (glyph_rows(code)[r]) rows.push_back(r);
  return rows;
}

TEST(Font, CapitalsAndDigitsStandOnRowsThreeToEleven) {
  std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (char c : chars) {
    std::vector<int> rows = inked_rows(c);
    // An assertion rather than an expectation, since front() and back() below need a non-empty
    // vector.
    ASSERT_FALSE(rows.empty()) << c;
    EXPECT_EQ(3, rows.front()) << c;
    EXPECT_EQ(11, rows.back()) << c;
  }
}

TEST(Font, DescendersReachRowThirteenAndUnderscoreLiesOnFourteen) {
  for (char c : std::string("gjpqy")) EXPECT_EQ(13, inked_rows(c).back()) << c;
  for (char c : std::string("acemnorsuvwxz")) {
    EXPECT_EQ(6, inked_rows(c).front()) << c;
    EXPECT_EQ(11, inked_rows(c).back()) << c;
  }
  EXPECT_EQ(std::vector<int>{14}, inked_rows('_'));
  for (int c = 32; c <= 126; ++c) {
    // The underscore is the one printable character allowed below row 13, and a blank glyph has no
    // last row to compare.
    if (c == '_' || inked_rows(c).empty()) continue;
    EXPECT_LE(inked_rows(c).back(), 13) << c;
  }
}

TEST(Font, BlankCodesAndDistinctPrintables) {
  for (int c : {0, 9, 10, 13, 21, 22, 25, 31, 32}) EXPECT_TRUE(inked_rows(c).empty()) << c;
  // The set keeps equal shapes once, so 94 entries for codes 33 to 126 mean that no two are alike.
  std::set<std::vector<std::uint8_t>> shapes;
  for (int c = 33; c <= 126; ++c) {
    EXPECT_FALSE(inked_rows(c).empty()) << c;
    shapes.insert(std::vector<std::uint8_t>(glyph_rows(c), glyph_rows(c) + GLYPH_ROWS));
  }
  EXPECT_EQ(94u, shapes.size()) << "two printable characters share a glyph";
  for (int c : {1, 2, 3, 4, 5, 6, 7, 11, 12, 14, 15, 16, 17}) EXPECT_FALSE(inked_rows(c).empty()) << c;
}

TEST(Font, BlocksAndButtonMark) {
  struct Case { int code; int first, last; std::uint8_t row; };
  const Case cases[] = {
      {8, 5, 10, 0x7E},   // 6 x 6 square in pixel columns 1-6
      {18, 0, 15, 0xFF},  // full block
      {19, 8, 15, 0xFF},  // lower half
      {20, 0, 7, 0xFF},   // upper half
  };
  // Rows from first to last must equal the given byte and the others must be 0.
  for (const Case& c : cases)
    for (int r = 0; r < GLYPH_ROWS; ++r)
      EXPECT_EQ(r >= c.first && r <= c.last ? c.row : 0, glyph_rows(c.code)[r])
          << "code " << c.code << " row " << r;
}

// 0xF0 masks the four left pixel columns and 0x0F the four right ones, so on rows 3 to 12 code 14
// has ink only in its right half and code 16 only in its left half.
TEST(Font, FrameSidesSitInTheOuterHalvesOfTheirCells) {
  for (int r = 3; r <= 12; ++r) {
    EXPECT_EQ(0, glyph_rows(14)[r] & 0xF0) << "left side drawn in the right half, row " << r;
    EXPECT_EQ(0, glyph_rows(16)[r] & 0x0F) << "right side drawn in the left half, row " << r;
  }
  EXPECT_EQ(glyph_rows(17)[2], glyph_rows(15)[2]);
  EXPECT_EQ(glyph_rows(17)[13], glyph_rows(15)[13]);
}

// glyph_rows turns codes outside the table into code 0, which is blank; 127 is the first code past
// the end.
TEST(Font, CodesBeyondTheTableAreBlank) {
  for (int c : {127, 200, 255, -1}) EXPECT_TRUE(inked_rows(c).empty()) << c;
}

}  // namespace
}  // namespace viewer
