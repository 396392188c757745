/*
 * Checks the message compiler from source text to bytes, without a console. One test compares a
 * whole compiled file byte by byte, one runs faulty sources and compares the full error texts, and
 * one sends the symbol table through the parser. The expected bytes are written out by hand, so a
 * change of the file layout has to be made here too.
 */
#include "viewer/console/hlp_compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {
namespace {

TEST(HlpCompile, LayoutOfCountIndexAndBlocks) {
  const char* source =
      "# two messages, one with colours\n"
      "message 3 width 4\n"
      "colour R = 12 on 0\n"
      "text\n"
      "|ab#↵|\n"
      "|  ■ |\n"
      "colours\n"
      "|R..R|\n"
      "|    |\n"
      "end\n"
      "\n"
      "message 1 width 2\n"
      "text\n"
      "|xy|\n"
      "end\n";
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(hlp_compile(source, out, error)) << error;
  // The index takes 2 + 4 * 7 = 30 bytes. Message 3 comes first in the source, so its 8 text and 8
  // attribute bytes start at 30 and message 1 follows at 46, although its index entry stands
  // earlier.
  const std::vector<std::uint8_t> expected = {
      4, 0,                       // N: one more than the highest number
      0, 0, 0, 0, 0, 0, 0,        // entry 0 belongs to no message
      2, 1, 0, 46, 0, 0, 0,       // message 1: 2 x 1, kind 0, at 46
      0, 0, 0, 0, 0, 0, 0,        // message 2 is not defined
      4, 2, 2, 30, 0, 0, 0,       // message 3: 4 x 2, kind 2, at 30
      'a', 'b', '#', 5, ' ', ' ', 8, ' ',  // text block of 3
      192, 0, 0, 192, 0, 0, 0, 0,          // its attribute block right after
      'x', 'y',
  };
  EXPECT_EQ(expected, out);
}

TEST(HlpCompile, LayoutErrorsNameTheLine) {
  struct Case { const char* source; const char* error; };
  const Case cases[] = {
      {"", "line 0: no message defined"},
      {"mesage 6 width 14\n", "line 1: expected \"message N width W\""},
      {"message 6 width\n", "line 1: expected \"message N width W\""},
      {"message 0 width 4\ntext\n|abcd|\nend\n", "line 1: the message number must be a number from 1 to 65534"},
      {"message 6 width 256\n", "line 1: the width must be a number from 1 to 255"},
      {"message 6 width 4\ntext\n|abcd|\n|abc|\nend\n", "line 4: the line holds 3 cells, the width is 4"},
      {"message 6 width 4\ntext\n|abcd|\n|abcde|\nend\n", "line 4: the line holds 5 cells, the width is 4"},
      {"message 6 width 4\ntext\n|abcd|\n|a|\nend\n", "line 4: the line holds 1 cell, the width is 4"},
      {"message 6 width 2\ntext\n|é.|\nend\n", "line 3: a character that has no glyph"},
      {"message 6 width 2\ntext\n|a\t|\nend\n", "line 3: a character that has no glyph"},
      {"message 6 width 2\ntext\n|ab\nend\n", "line 3: a block line must be \"|\" cells \"|\""},
      {"message 6 width 2\ntext\n|ab|\n", "line 3: the message has no \"end\""},
      {"message 6 width 2\nend\n", "line 2: the message has no text"},
      {"message 6 width 2\ntext\n|ab|\ncolours\n|..|\n|..|\nend\n",
       "line 6: the colours block must have as many lines as the text"},
      {"message 6 width 2\ntext\n|ab|\ncolours\n|Q.|\nend\n", "line 5: colour 'Q' is not named"},
      {"message 6 width 2\ncolour Q = 16 on 0\n", "line 2: a colour must be a number from 0 to 15"},
      {"message 6 width 2\ncolour Q 1 on 0\n", "line 2: expected \"colour C = FG on BG\""},
      {"message 6 width 2\ntext\n|ab|\nend\nmessage 6 width 2\n", "line 5: message 6 is defined twice"},
      {"message 6 width 2\nwhat\n", "line 2: expected text, colours, colour or end"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(hlp_compile(c.source, out, error)) << c.source;
    EXPECT_EQ(c.error, error) << c.source;
  }
}

TEST(HlpCompile, EverySymbolIsOneCell) {
  std::string line = "|";
  for (int i = 0; i < hlp_symbol_count; ++i) line += hlp_symbols[i].utf8;
  line += "|";
  // The width equals the number of symbols, so the source parses only if each one makes exactly
  // one cell, however many UTF-8 bytes it has.
  std::string source = "message 1 width " + std::to_string(hlp_symbol_count) + "\ntext\n" + line + "\nend\n";
  std::vector<HlpMessage> messages;
  std::string error;
  ASSERT_TRUE(hlp_parse(source, messages, error)) << error;
  ASSERT_EQ(1u, messages.size());
  // Cell i must hold the code of symbol i, which also catches a symbol matched to another one's
  // entry.
  for (int i = 0; i < hlp_symbol_count; ++i) EXPECT_EQ(hlp_symbols[i].code, messages[0].text[i]);
}

}  // namespace
}  // namespace viewer
