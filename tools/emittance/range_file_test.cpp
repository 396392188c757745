/*
 * Checks how range files become per-surface values and messages, and how LimitEmittances clamps
 * such values. The reading tests write a text to a temporary file, or name a device, and pass it
 * to ReadRangeFile with a vector whose element 0 belongs to no surface. Vectors that are compared
 * start from a known value, so a surface no line has set shows up. Stderr is captured around the
 * calls, because the exact wording of the messages is part of what is checked.
 */
#include "tools/emittance/range_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/emittance/emittance_limits.h"
#include "toolsupport/Message.h"

namespace tolvane {
namespace {

// A file of this process and test alone (test cases run in parallel processes), removed at the end.
struct TemporaryText {
  // The name comes from the running test, so an object can only be made inside a test body. Two
  // alive at once in the same test would share one file.
  std::string path = testing::TempDir() + "range_file_test-" + std::to_string(getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  explicit TemporaryText(const std::string& text) {
    // Binary mode and an explicit size keep CR LF pairs and NUL bytes exactly as the case gives
    // them.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ~TemporaryText() { std::remove(path.c_str()); }
};

TEST(ReadRangeFile, SetsRangesInFileOrder) {
  struct Case {
    const char* what;
    // A std::string, since one case holds a NUL byte at which a C string would end.
    std::string text;
    std::vector<float> values;  // surfaces 1..10, all 0.5 before
    // One ERROR for each skipped line or early stop. A blank line counts too: the case with "2 two
    // 0.3", an empty line and "3 3" expects 3.
    int errors;
  } cases[] = {
      {"three zeros first", "0 0 0\n1 10 0.9\n", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 0},
      {"last below first is swapped", "5 3 0.8\n0 0 0\n", {0.5, 0.5, 0.8, 0.8, 0.8, 0.5, 0.5, 0.5, 0.5, 0.5}, 0},
      {"above n is n; later lines override", "2 99 0.25\n4 4 0.75\n", {0.5, 0.25, 0.25, 0.75, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, 0},
      {"negative ends the list", "1 2 0.1\n-1 5 0.2\n3 3 0.3\n", {0.1, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 0},
      {"CR LF lines, no end line", "1 1 0.1\r\n10 10 0.2\r\n", {0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2}, 0},
      {"bad and blank lines are skipped, not repeated",
       "1 1 0.1\n2 two 0.3\n\n3 3\n4 4 0.4 trailing words\n",
       {0.1, 0.5, 0.5, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 3},
      {"values that are not finite numbers are bad lines", "1 1 nan\n2 2 inf\n3 3 -INF\n4 4 1e39\n5 5 0.3\n",
       {0.5, 0.5, 0.5, 0.5, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5}, 4},
      {"a long line counts as one line", "1 1 0.1 " + std::string(300, 'x') + " 2 2 0.2\n3 3 0.3\n",
       {0.1, 0.5, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 0},
      {"a number is a whole token; words after the third one are a comment",
       "1 1 3OO\n2 2 300K\n3 3 0,5\n4 4 1e\n5.0 5 0.1\n6 6x 0.1\n7 7 0.7 K\n8 8 0.8\tpaint\n9 9 0x1\n10 10 -0X1p-1\n",
       {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.7, 0.8, 0.5, 0.5}, 8},
      {"a surface number beyond the int range is a bad line, not every surface",
       "1 10000000000 0.3\n-10000000000 1 0.3\n2 2 0.2\n", {0.5, 0.2, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 2},
      {"control characters make a bad line; CR LF is a line end, a lone CR is not",
       "1 1 0.1\a\n2 2 0.2\r\n3 3 0.3\r4 4 0.4\n5\f5 0.5\n6 6 0.6 \x7f\n7 7 0.7\r",
       {0.5, 0.2, 0.5, 0.5, 0.5, 0.5, 0.7, 0.5, 0.5, 0.5}, 4},
      {"a NUL byte ends the reading", std::string("1 1 0.1\n2 2 0.2\0\n3 3 0.3\n", 22),
       {0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1},
      {"a line beyond the limit ends the reading", "1 1 0.1 " + std::string(RANGE_LINE_LIMIT, 'x') + "\n3 3 0.3\n",
       {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1},
  };
  for (const Case& c : cases) {
    // Eleven elements for n = 10, as the reader writes to values[1] through values[n].
    std::vector<float> values(11, 0.5f);
    // The error count runs on from case to case, so only the difference belongs to this one.
    const int before = tools::ErrorCount();
    testing::internal::CaptureStderr();
    // The temporary object lives until the end of this statement: the file exists during the whole
    // call and is removed right after it.
    ReadRangeFile(TemporaryText(c.text).path, "emittance file", 10, values.data(), "Tolvane");
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.errors, tools::ErrorCount() - before) << c.what << "\n" << console;
    EXPECT_EQ(c.values, std::vector<float>(values.begin() + 1, values.end())) << c.what;
  }
}

TEST(ReadRangeFile, ABadLineIsReportedWithFileAndLine) {
  std::vector<float> values(3);
  const TemporaryText file("1 2 0.5\n1 x\n");
  const std::string& path = file.path;
  testing::internal::CaptureStderr();
  ReadRangeFile(path, "temperature file", 2, values.data(), "Caldris");
  // "x" fails as the second number before any digit is read, which gives the general reason rather
  // than a quoted token.
  EXPECT_EQ("ERROR  In temperature file " + path + ", line 2: not two surface numbers and a value; line skipped\n",
            testing::internal::GetCapturedStderr());
}

// A range wholly beyond the surfaces still sets the last one, as a number above n is n, with a
// warning naming the line; a range that only reaches beyond them is the usual "up to the last".
TEST(ReadRangeFile, ARangeBeyondTheSurfacesIsNamed) {
  const TemporaryText file("1 99 0.2\n4 4 0.4\n9 5 0.9\n");
  struct Case {
    int n;
    const char* surfaces;  // "the 3 surfaces", in the singular for one
    // With n = 3, "1 99" fills 1..3 with 0.2 silently, "4 4" puts 0.4 on surface 3, and "9 5"
    // overwrites that with 0.9. The leading 0.5 is element 0, which must stay untouched.
    std::vector<float> values;
  } cases[] = {{3, "3 surfaces", {0.5f, 0.2f, 0.2f, 0.9f}}, {1, "1 surface", {0.5f, 0.9f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<float> values(c.n + 1, 0.5f);
    const std::string last = std::to_string(c.n);
    testing::internal::CaptureStderr();
    ReadRangeFile(file.path, "emittance file", c.n, values.data(), "Tolvane");
    EXPECT_EQ("WARNING  In emittance file " + file.path + ", line 2: surface 4 is beyond the " + c.surfaces +
                  " of the VF file; taken as surface " + last + "\n" + "WARNING  In emittance file " + file.path +
                  ", line 3: surfaces 5 to 9 are beyond the " + c.surfaces + " of the VF file; taken as surface " +
                  last + "\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(c.values, values);
  }
}

// The reader ends on a stream that never ends a line; the file of the caller's rule is not
// checked where a line ends the list.
TEST(ReadRangeFile, EndsOnAnEndlessStreamAndKeepsTheRuleOffTheEndLine) {
  std::vector<float> values(3, 7.0f);
  testing::internal::CaptureStderr();
  ReadRangeFile("/dev/zero", "temperature file", 2, values.data(), "Caldris");
  EXPECT_EQ("ERROR  In temperature file /dev/zero, line 1: NUL byte, not a text file; rest of the file not read\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(std::vector<float>(3, 7.0f), values);

  // ValueRule is a plain function pointer, so this lambda converts to it only as long as it
  // captures nothing.
  const ValueRule positive = [](float value, std::string_view token) {
    return value < 0 ? "negative " + std::string(token) : std::string();
  };
  const TemporaryText file("1 1 -2\n2 2 3\n-1 -1 -1\n1 1 -4\n");
  testing::internal::CaptureStderr();
  ReadRangeFile(file.path, "temperature file", 2, values.data(), "Caldris", positive);
  EXPECT_EQ("ERROR  In temperature file " + file.path + ", line 1: negative -2; line skipped\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ((std::vector<float>{7, 7, 3}), values);
}

TEST(LimitEmittances, ReplacesValuesAtOrBeyondTheThresholds) {
  // Element 0 is no surface: it stays 0 although that is below 0.01. Surfaces 1 and 2 sit exactly
  // on the limits and draw no warning.
  std::vector<float> emit = {0, 0.99f, 0.01f, 0.9901f, 0.0099f, 1.0f, 0.5f, -2.0f};
  testing::internal::CaptureStderr();
  LimitEmittances(7, emit.data());
  // Old values are padded on the left to four characters, hence the extra blanks before 1 and -2,
  // while 0.9901 simply runs longer.
  EXPECT_EQ(
      "WARNING  Replace surface 3 emittance: 0.9901 with 0.99\n"
      "WARNING  Replace surface 4 emittance: 0.0099 with 0.01\n"
      "WARNING  Replace surface 5 emittance:    1 with 0.99\n"
      "WARNING  Replace surface 7 emittance:   -2 with 0.01\n",
      testing::internal::GetCapturedStderr());
  EXPECT_EQ((std::vector<float>{0, 0.99f, 0.01f, 0.99f, 0.01f, 0.99f, 0.5f, 0.01f}), emit);
}

}  // namespace
}  // namespace tolvane
