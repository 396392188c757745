/*
 * Checks the token reader and the number parsers on texts held in strings. The reader tests load
 * an input with set_input and then read from it; each call goes on where the last one stopped, so
 * the order of calls is part of what is tested. Runs that are to report or end go through
 * run_captured, which yields the console text and the exit status. The parser tests need no input
 * and pass their text directly.
 */
#include "viewer/core/lineinput.h"

#include <cstring>
#include <string>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/core/test_support.h"

namespace viewer {
namespace {

using testing::CoreTest;
using testing::run_captured;
using testing::set_input;

// One read_token call and the text it must return; the steps of a case run in order on one input.
struct Step {
  int mode;
  const char* expected;
};

struct TokenCase {
  const char* what;
  std::string input;
  std::vector<Step> steps;
};

class TokenReader : public CoreTest {};

TEST_F(TokenReader, ReadsTokensAsTheFileFormatDescribes) {
  // The reader consumes just one separator after a token, so the rest of "T   Two  words " keeps
  // two of the three blanks. When that separator is the line end, the next line is already
  // current: after 0.9, TOK_NEXT takes V from the next line, and TOK_LINE then drops "2 3" and
  // returns E.
  const TokenCase cases[] = {
      {"a word as identifier", "Vertex 7 1.5\n", {{TOK_LINE, "Vertex"}, {TOK_NEXT, "7"}, {TOK_NEXT, "1.5"}}},
      {"comment after the last field", "S 1 floor ! the floor\nE\n",
       {{TOK_LINE, "S"}, {TOK_NEXT, "1"}, {TOK_NEXT, "floor"}, {TOK_LINE, "E"}}},
      {"comment token skips to the next line", "S 1 / x y\n2 3\n",
       {{TOK_LINE, "S"}, {TOK_NEXT, "1"}, {TOK_NEXT, "2"}, {TOK_NEXT, "3"}}},
      {"! inside a token is ordinary", "a!b c/d\n", {{TOK_NEXT, "a!b"}, {TOK_NEXT, "c/d"}}},
      {"record continued on the next line", "S 1 2\n3 4\n", {{TOK_LINE, "S"}, {TOK_NEXT, "1"},
                                                            {TOK_NEXT, "2"}, {TOK_NEXT, "3"}, {TOK_NEXT, "4"}}},
      {"missing name takes the next line's token; its rest is lost", "S 1 0.9\nV 2 3\nE\n",
       {{TOK_LINE, "S"}, {TOK_NEXT, "1"}, {TOK_NEXT, "0.9"}, {TOK_NEXT, "V"}, {TOK_LINE, "E"}}},
      {"rest after a token that ended its line is empty", "T\nnext\n", {{TOK_LINE, "T"}, {TOK_REST, ""}}},
      {"rest keeps blanks after the one separator", "T   Two  words \n",
       {{TOK_LINE, "T"}, {TOK_REST, "  Two  words "}}},
      {"blank, comment and comma lines are skipped", "\n! note\n,,, ,\n\t\nX\n", {{TOK_LINE, "X"}}},
      {"commas and tabs separate, runs count once", "a,,b\t\t,c\n", {{TOK_NEXT, "a"}, {TOK_NEXT, "b"}, {TOK_NEXT, "c"}}},
      {"CR LF is a line end", "T x\r\nF 3\r\n", {{TOK_LINE, "T"}, {TOK_REST, "x"}, {TOK_LINE, "F"}, {TOK_NEXT, "3"}}},
      {"line skips the rest of the current line", "a b c\nd\n", {{TOK_NEXT, "a"}, {TOK_LINE, "d"}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_input(c.input);
    char buf[TEXT_SIZE];
    for (const Step& s : c.steps) EXPECT_STREQ(s.expected, read_token(buf, s.mode));
  }
}

TEST_F(TokenReader, KeepsAtMost127CharactersOfATokenAndOfALine) {
  // The 73 characters beyond 127 are read and dropped, so the next call returns "next" and not the
  // remaining letters.
  std::string long_token(200, 'a');
  set_input(long_token + " next\n" + std::string(150, 'b') + "\nlast\n");
  char buf[TEXT_SIZE];
  EXPECT_EQ(std::string(127, 'a'), read_token(buf, TOK_NEXT));
  EXPECT_STREQ("next", read_token(buf, TOK_NEXT));
  EXPECT_EQ(std::string(127, 'b'), read_line(buf));
  EXPECT_STREQ("last", read_token(buf, TOK_LINE));
}

// A file that is not text (NUL bytes, other control characters; /dev/zero never ends) stops the
// reader at the first such character, with its code, line and the file's name.
TEST_F(TokenReader, AControlCharacterIsFatalWithItsLine) {
  // Inputs with NUL bytes give their length, since a string built from the bare literal would stop
  // at the first NUL.
  struct Case {
    std::string input;
    const char* message;
  } cases[] = {
      {std::string("\0\0\0\0", 4), " Control character 0 in line 1 of model.vs\n"},
      {std::string("F 3\nV 1 0\0 0 0\n", 15), " Control character 0 in line 2 of model.vs\n"},
      {"T title\n\n! note \x01\n", " Control character 1 in line 3 of model.vs\n"},
      {"F 3\r\nV\f1\n", " Control character 12 in line 2 of model.vs\n"},
      {"a\x7f\n", " Control character 127 in line 1 of model.vs\n"},
  };
  std::strcpy(input_name, "model.vs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    set_input(c.input);
    auto out = run_captured([] {
      char buf[TEXT_SIZE];
      for (;;) read_token(buf, TOK_NEXT);
    });
    EXPECT_EQ(EXIT_FATAL, out.status);
    // The match stops before the source line number, which changes with edits to the reader.
    EXPECT_EQ(0u, out.console.find(std::string(c.message) + " *** fatal ***       file/function: misc,    line: "))
        << out.console;
  }
  input_name[0] = '\0';
}

TEST_F(TokenReader, EndOfFileInsideALineOrTokenIsFatal) {
  // A token needs a separator after it, so "E" alone is fatal in the first call. "T title" passes
  // that call and fails in the second, while the rest of its line is skipped. The \x1a is Ctrl-Z,
  // which hides the E after it.
  const char* inputs[] = {"E", "", "  \n, ", "T title", "a\x1a\nE\n", "! only a comment"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    set_input(input);
    auto out = run_captured([] {
      char buf[TEXT_SIZE];
      read_token(buf, TOK_LINE);
      read_token(buf, TOK_LINE);
    });
    EXPECT_EQ(EXIT_FATAL, out.status);
    EXPECT_EQ(0u, out.console.find(" Attempt to read past end-of-file\n"
                                   " *** fatal ***       file/function: misc,    line: "));
  }
}

TEST(NumberParsers, Int16AcceptsWholeDecimalIntegersInRange) {
  // For "-" strtol converts nothing, "12x" and "0x10" leave text after the number, and the row of
  // nines overflows with ERANGE.
  struct Case {
    const char* text;
    int result;
    int value;
  } cases[] = {{"+7", 0, 7},   {"-32768", 0, -32768}, {"32767", 0, 32767}, {"007", 0, 7},
               {"32768", 1, 0}, {"-32769", 1, 0},     {"1.5", 1, 0},      {"12x", 1, 0},
               {"", 1, 0},      {"-", 1, 0},          {"0x10", 1, 0},     {"99999999999999999999", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 99 so that a failure that did not store 0 would show.
    std::int16_t out = 99;
    EXPECT_EQ(c.result, parse_int16(c.text, out));
    EXPECT_EQ(c.value, out);
  }
}

TEST(NumberParsers, FloatAcceptsWholeDecimalNumbersWithinTheFloatRange) {
  // strtod itself accepts inf, nan and 0x1p3. The first two fail the magnitude test, which is
  // negated so that nan fails it too; the x rules out the third beforehand.
  struct Case {
    const char* text;
    int result;
    float value;
  } cases[] = {{"1", 0, 1.0f},          {"-0.5", 0, -0.5f},         {"2.5e-3", 0, 2.5e-3f},
               {".5", 0, 0.5f},         {"+3.", 0, 3.0f},           {"3.402823466e+38", 0, 3.402823466e+38f},
               {"-3.4e38", 0, -3.4e38f}, {"3.5e38", 1, 0},          {"1e39", 1, 0},
               {"inf", 1, 0},           {"nan", 1, 0},             {"0x1p3", 1, 0},
               {"1.5.2", 1, 0},         {"", 1, 0},                {"e5", 1, 0},
               {"1e", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float out = 99;
    EXPECT_EQ(c.result, parse_float(c.text, out));
    EXPECT_EQ(c.value, out);
  }
}

TEST_F(TokenReader, FieldReadersReportBadFieldsAndGoOnWithZero) {
  // A bad token is consumed like a good one, so 2.5 is still read after x7.
  set_input("12 x7 2.5 y\n");
  std::int16_t a = 0, b = 0;
  float c = 0, d = 0;
  auto out = run_captured([&] {
    a = read_int(TOK_NEXT);
    b = read_int(TOK_NEXT);
    c = read_float(TOK_NEXT);
    d = read_float(TOK_NEXT);
  });
  EXPECT_EQ(-1, out.status);
  EXPECT_EQ(12, a);
  EXPECT_EQ(0, b);
  EXPECT_EQ(2.5f, c);
  EXPECT_EQ(0.0f, d);
  EXPECT_EQ(2, error_count);
  EXPECT_NE(std::string::npos, out.console.find(" Bad integer: x7\n *** error ***       file/function: misc,    line: "));
  EXPECT_NE(std::string::npos, out.console.find(" Bad float value: y\n"));
}

}  // namespace
}  // namespace viewer
