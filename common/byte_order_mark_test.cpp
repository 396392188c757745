#include "common/byte_order_mark.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

// What a reader sees of a file after the skip: the mark goes only when it is whole and at byte 0.
TEST(ByteOrderMark, SkippedOnlyWholeAndAtTheStart) {
  struct Case {
    std::string file, rest;
  } const cases[] = {
      {"\xEF\xBB\xBFT room\n", "T room\n"},
      {"\xEF\xBB\xBF", ""},
      {"", ""},
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBBT room\n", "\xEF\xBBT room\n"},
      {"T \xEF\xBB\xBFroom\n", "T \xEF\xBB\xBFroom\n"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "1 2 0.5\n", "\xEF\xBB\xBF" "1 2 0.5\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rest, std::string(without_byte_order_mark(c.file)));
    std::FILE* stream = std::tmpfile();
    std::fwrite(c.file.data(), 1, c.file.size(), stream);
    std::rewind(stream);
    EXPECT_EQ(c.rest.size() != c.file.size(), skip_byte_order_mark(stream));
    std::string read;
    for (int ch; (ch = std::fgetc(stream)) != EOF;) read += static_cast<char>(ch);
    EXPECT_EQ(c.rest, read);
    std::fclose(stream);
  }
}

// A mark after byte 0 is text: a stream that has moved on is left where it is.
TEST(ByteOrderMark, NotSkippedAfterTheStart) {
  std::FILE* stream = std::tmpfile();
  std::fputs("\n\xEF\xBB\xBFS", stream);
  std::rewind(stream);
  std::fgetc(stream);
  EXPECT_FALSE(skip_byte_order_mark(stream));
  EXPECT_EQ(0xEF, std::fgetc(stream));
  std::fclose(stream);
}

}  // namespace
}  // namespace common
