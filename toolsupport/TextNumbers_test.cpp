#include "toolsupport/TextNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

// Reads every number of `text` through a file; returns the values and the final result.
std::vector<float> ReadAll(const std::string& text, TextNumbers::Result& last) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("n.txt"), text);
  FILE* stream = std::fopen(dir.File("n.txt").c_str(), "r");
  TextNumbers numbers(stream);
  std::vector<float> values;
  float value;
  while ((last = numbers.Next(value)) == TextNumbers::Result::Number) values.push_back(value);
  std::fclose(stream);
  return values;
}

TEST(TextNumbers, ValuesEqualStrtofOnManyFields) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::vector<std::string> fields = {"0", "-0", "+1.5", "1e-50", "-1e50", "3.4028236e38", "1.17549435e-38",
                                     "0.1", ".5", "5.", "1E3", "inf", "-nan", "0.333333333333333333333"};
  const char* formats[] = {"%.9g", "%g", "%.6f", "%e", "%.3f", "%.12g"};
  for (int k = 0; k < 60000; ++k) {
    float f = std::bit_cast<float>(bits(random));
    if (f != f) continue;
    char text[400];
    std::snprintf(text, sizeof text, formats[k % 6], static_cast<double>(f));
    fields.push_back(text);
  }
  std::string file;
  for (std::size_t k = 0; k < fields.size(); ++k) file += fields[k] + (k % 7 == 0 ? "\r\n" : k % 3 ? " " : "\t\n ");
  TextNumbers::Result last;
  std::vector<float> values = ReadAll(file, last);
  EXPECT_EQ(TextNumbers::Result::End, last);
  ASSERT_EQ(fields.size(), values.size());
  for (std::size_t k = 0; k < fields.size(); ++k) {
    float want = std::strtof(fields[k].c_str(), nullptr);
    if (want != want) {
      EXPECT_NE(values[k], values[k]) << fields[k];
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(want), std::bit_cast<std::uint32_t>(values[k])) << fields[k];
    }
  }
}

// The short spellings of most VF files ("0.123456", "-12.5", "7", "3.") take a path of their own:
// the nearest float all the same, bit for bit as strtof, at every count of digits and decimals
// near the limits of that path.
TEST(TextNumbers, ShortSpellingsEqualStrtof) {
  std::mt19937 random(11);
  std::string text;
  std::vector<std::string> fields;
  for (int k = 0; k < 200000; ++k) {
    const int width = 1 + static_cast<int>(random() % 11);  // digits in all
    std::string digits;
    for (int d = 0; d < width; ++d) digits += static_cast<char>('0' + random() % 10);
    if (k % 7 == 0) digits = std::to_string((1u << 24) - 1 - random() % 3);  // the limit of the path
    const int point = 1 + static_cast<int>(random() % digits.size());  // digits before the point
    std::string field = (k % 3 == 0 ? "-" : "") + digits.substr(0, point);
    if (point < static_cast<int>(digits.size()) || k % 2) field += "." + digits.substr(point);
    fields.push_back(field);
    text += field + (k % 10 == 9 ? "\n" : " ");
  }
  std::vector<float> values;
  ASSERT_EQ(TextNumbers::Result::Number, TextNumbers::ParseAll(text.data(), text.data() + text.size(), values));
  ASSERT_EQ(fields.size(), values.size());
  for (std::size_t k = 0; k < fields.size(); ++k)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(std::strtof(fields[k].c_str(), nullptr)),
              std::bit_cast<std::uint32_t>(values[k]))
        << fields[k];
}

TEST(TextNumbers, StopsAtFieldThatIsNotANumber) {
  struct Case {
    const char* text;
    std::vector<float> values;
    TextNumbers::Result last;
  };
  const Case cases[] = {
      {"1 2 3", {1, 2, 3}, TextNumbers::Result::End},
      {"  \r\n\n", {}, TextNumbers::Result::End},
      {"1 x 3", {1}, TextNumbers::Result::NotANumber},
      {"0.5-0.25 4", {0.5f, -0.25f, 4}, TextNumbers::Result::End},
      {"1.5,2", {1.5f}, TextNumbers::Result::NotANumber},
      {"+-1", {}, TextNumbers::Result::NotANumber},
      {"1 -", {1}, TextNumbers::Result::NotANumber},
  };
  for (const Case& c : cases) {
    TextNumbers::Result last;
    EXPECT_EQ(c.values, ReadAll(c.text, last)) << c.text;
    EXPECT_EQ(c.last, last) << c.text;
  }
}

// A field is read whole, as fscanf does; one longer than the whole read buffer is refused, never
// read as two numbers.
TEST(TextNumbers, FieldLongerThanTheBufferIsRefusedNotReadInTwoParts) {
  struct Case {
    std::size_t blanks_before;  // 61000: the field crosses the edge of the first 64 KiB read
    std::size_t zeros;
    std::vector<float> values;
    TextNumbers::Result last;
  };
  const Case cases[] = {{0, 5000, {0, 2}, TextNumbers::Result::End},
                        {61000, 10000, {0, 2}, TextNumbers::Result::End},
                        {0, 70000, {}, TextNumbers::Result::NotANumber}};
  for (const Case& c : cases) {
    TextNumbers::Result last;
    std::string text = std::string(c.blanks_before, ' ') + "0." + std::string(c.zeros, '0') + "1 2";
    EXPECT_EQ(c.values, ReadAll(text, last)) << c.blanks_before << " " << c.zeros;
    EXPECT_EQ(c.last, last) << c.blanks_before << " " << c.zeros;
  }
}

// ParseAll on text in memory reads what Next reads from a stream of the same bytes.
TEST(TextNumbers, ParseAllReadsAsNextDoes) {
  const std::string texts[] = {
      "1 2 3", "  \r\n\n", "1 x 3", "0.5-0.25 4", "1.5,2", "+-1", "1 -", "5.-3 1e5-2 +7", "1e39 -1e-50 nan",
      std::string("1 \0 2", 5), "0." + std::string(65530, '0') + "1 2", "0." + std::string(65534, '0') + "1 2",
      "3 0." + std::string(70000, '0') + "1",
  };
  for (const std::string& text : texts) {
    TextNumbers::Result streamed;
    const std::vector<float> want = ReadAll(text, streamed);
    std::vector<float> values;
    const TextNumbers::Result result = TextNumbers::ParseAll(text.data(), text.data() + text.size(), values);
    EXPECT_EQ(want.size(), values.size()) << text.substr(0, 40);
    for (std::size_t k = 0; k < std::min(want.size(), values.size()); ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(want[k]), std::bit_cast<std::uint32_t>(values[k])) << text.substr(0, 40);
    EXPECT_EQ(streamed == TextNumbers::Result::End ? TextNumbers::Result::Number : streamed, result)
        << text.substr(0, 40);
  }
}

TEST(TextNumbers, SkipLineAndFieldsAcrossBufferRefills) {
  // Fields cross the 64 KiB buffer edges; the first line is skipped whatever it holds.
  std::string text = "HEADER 7 8 9 this line is skipped\r\n";
  std::vector<float> want;
  for (int k = 0; k < 40000; ++k) {
    want.push_back(static_cast<float>(k) * 0.25f);
    text += std::to_string(k * 0.25) + (k % 10 == 9 ? "\n" : " ");
  }
  testing::TempDir dir;
  testing::WriteBytes(dir.File("n.txt"), text);
  FILE* stream = std::fopen(dir.File("n.txt").c_str(), "r");
  TextNumbers numbers(stream);
  numbers.SkipLine();
  std::vector<float> values;
  float value;
  while (numbers.Next(value) == TextNumbers::Result::Number) values.push_back(value);
  std::fclose(stream);
  EXPECT_EQ(want, values);
}

// The numbers of command-line options: a whole decimal token, finite in the precision it is kept
// in, rounded as strtod and strtof round it; every other spelling strtod would read is refused.
TEST(DecimalValue, TakesWholeFiniteDecimalTokensOnly) {
  struct Case {
    const char* token;
    bool decimal;     // IsDecimalToken
    double value;     // DecimalValue in double precision when decimal and finite
    bool finite_float;
  } cases[] = {
      {"300", true, 300, true},        {"+2.5", true, 2.5, true},      {"-0", true, -0.0, true},
      {"5.", true, 5, true},           {".5", true, 0.5, true},        {"3e2", true, 300, true},
      {"3E+2", true, 300, true},       {"-1.5e-3", true, -1.5e-3, true}, {"1e39", true, 1e39, false},
      {"1e-50", true, 1e-50, true},    {"007", true, 7, true},
      {"", false, 0, false},           {"+", false, 0, false},         {".", false, 0, false},
      {"-.e1", false, 0, false},       {"1e", false, 0, false},        {"1e+", false, 0, false},
      {"e5", false, 0, false},         {"0x10", false, 0, false},      {"-0X1p3", false, 0, false},
      {"inf", false, 0, false},        {"-Infinity", false, 0, false}, {"nan", false, 0, false},
      {"nan(1)", false, 0, false},     {"300K", false, 0, false},      {"3OO", false, 0, false},
      {"0,5", false, 0, false},        {"1.2.3", false, 0, false},     {"+-1", false, 0, false},
      {"1e2.5", false, 0, false},      {"1_000", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.token + "'");
    EXPECT_EQ(c.decimal, IsDecimalToken(c.token));
    double value = -7;
    EXPECT_EQ(c.decimal, DecimalValue(c.token, value));
    EXPECT_EQ(c.decimal ? c.value : -7, value);
    float single = -7;
    EXPECT_EQ(c.finite_float, DecimalValue(c.token, single));
    EXPECT_EQ(c.finite_float ? std::strtof(c.token, nullptr) : -7.0f, single);
  }
  double huge = -7;
  EXPECT_FALSE(DecimalValue("1e400", huge)) << "beyond double precision";
  EXPECT_EQ(-7, huge);
  EXPECT_TRUE(IsDecimalToken(std::string_view("12", 1))) << "the view ends the token, not a NUL";
}

// Blanks and tabs around an option's number are not part of it ("--view '1, 2, 3'"); inside it,
// or with nothing else, they are no number.
TEST(DecimalValue, IgnoresBlanksAroundTheNumber) {
  for (const char* token : {" 300", "300 ", "\t300", "  300\t "}) {
    SCOPED_TRACE(std::string("'") + token + "'");
    EXPECT_FALSE(IsDecimalToken(token));
    double value = -7;
    EXPECT_TRUE(DecimalValue(token, value));
    EXPECT_EQ(300, value);
  }
  for (const char* token : {" ", "\t", "3 00", "- 3", "300\n"}) {
    SCOPED_TRACE(std::string("'") + token + "'");
    float value = -7;
    EXPECT_FALSE(DecimalValue(token, value));
    EXPECT_EQ(-7, value);
  }
}

}  // namespace
}  // namespace tools
