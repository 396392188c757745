/*
 * Checks the number texts and the elapsed-time clock: that IntText reuses its slots in turn, that
 * CountText picks the right noun, that RealText pads to a width, and that time does not run
 * backwards.
 */
#include "toolsupport/Texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace tools {
namespace {

TEST(IntText, FourRotatingSlots) {
  const char* first = IntText(1);
  const char* second = IntText(-22);
  const char* third = IntText(333);
  const char* fourth = IntText(LONG_MIN);
  EXPECT_STREQ("1", first);
  EXPECT_STREQ("-22", second);
  EXPECT_STREQ("333", third);
  EXPECT_EQ(std::to_string(LONG_MIN), fourth);
  const char* fifth = IntText(5);
  // Both sides are const char*, so this compares addresses: the fifth call has come round to the
  // first slot. The text behind first is therefore now "5", while second still holds "-22".
  EXPECT_EQ(first, fifth);
  EXPECT_STREQ("5", first);
  EXPECT_STREQ("-22", second);
}

TEST(CountText, NounInTheNumberTheCountTakes) {
  EXPECT_EQ("1 surface", CountText(1, "surface", "surfaces"));
  EXPECT_EQ("0 surfaces", CountText(0, "surface", "surfaces"));
  EXPECT_EQ("2 vertices", CountText(2, "vertex", "vertices"));
  // Only a count of exactly 1 takes the singular, so -1 takes the plural.
  EXPECT_EQ("-1 rows", CountText(-1, "row", "rows"));
  EXPECT_EQ("2147483647 surfaces", CountText(2147483647, "surface", "surfaces"));
}

TEST(RealText, GConversionAtMinimumWidth) {
  struct Case {
    double value;
    int width;
    const char* text;
  };
  const Case cases[] = {{0.5, 4, " 0.5"},       {1.0, 4, "   1"},       {0.0099, 4, "0.0099"},
                        {123456789.0, 4, "1.23457e+08"}, {-2.5, 8, "    -2.5"}, {0.99, 0, "0.99"}};
  for (const Case& c : cases) EXPECT_STREQ(c.text, RealText(c.value, c.width));
}

TEST(ElapsedSeconds, GrowsFromStart) {
  float start = ElapsedSeconds(0);
  EXPECT_GE(start, 0.0f);
  float later = ElapsedSeconds(0);
  EXPECT_GE(later, start);
  EXPECT_GE(ElapsedSeconds(start), 0.0f);
}

}  // namespace
}  // namespace tools
