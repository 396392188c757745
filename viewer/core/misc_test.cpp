/*
 * Checks where a message goes, how its line is built and how the program ends. The message tests
 * call error_msg inside run_captured and compare the console text, the exit status or error_count.
 * The routes, error_mode and the count are globals that outlast a run_captured call, and the tests
 * with several runs build on that.
 */
#include "viewer/core/misc.h"

#include <string>

#include "viewer/core/test_support.h"

namespace viewer {
namespace {

using testing::CoreTest;
using testing::run_captured;

class Messages : public CoreTest {};

TEST_F(Messages, ConsoleRouteWritesMessageAndOriginLinesToConsoleAndLog) {
  // Status -1 means that the message did not end the run. A fatal one leaves the count at 0, since
  // only MSG_ERROR is counted.
  struct Case {
    int mode;
    const char* label;
    int status;
    int errors;
  } cases[] = {{MSG_NOTE, "  *** note *** ", -1, 0},
               {MSG_WARNING, "*** warning ***", -1, 0},
               {MSG_ERROR, " *** error *** ", -1, 1},
               {MSG_FATAL, " *** fatal *** ", EXIT_FATAL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // error_msg only ever raises error_count, so each case needs a fresh start.
    testing::reset_core();
    testing::CapturedLog log;
    auto out = run_captured([&] { error_msg(c.mode, "getdat", 233, "Fix errors", " in input data", ""); });
    std::string expected = std::string(" Fix errors in input data\n") + c.label +
                           "      file/function: getdat,    line: 233\n";
    EXPECT_EQ(expected, out.console);
    EXPECT_EQ(expected, log.text());
    EXPECT_EQ(c.status, out.status);
    EXPECT_EQ(c.errors, error_count);
  }
}

TEST_F(Messages, LineIsCutAt79CharactersAndStopsAtTheFirstEmptyPiece) {
  // The leading blank counts towards the 79, so 78 of these 100 characters remain. In the third
  // message 78 letters fill the line and z is dropped.
  std::string long_piece(100, 'x');
  auto out = run_captured([&] {
    error_msg(MSG_NOTE, "misc", 1, long_piece, "");
    error_msg(MSG_NOTE, "misc", 2, "shown", "", "not shown");
    error_msg(MSG_NOTE, "misc", 3, std::string(78, 'y'), "z", "");
  });
  std::string first = out.console.substr(0, out.console.find('\n') + 1);
  EXPECT_EQ(" " + std::string(78, 'x') + "\n", first);
  EXPECT_NE(std::string::npos, out.console.find("\n shown\n"));
  EXPECT_EQ(std::string::npos, out.console.find("not shown"));
  EXPECT_NE(std::string::npos, out.console.find(" " + std::string(78, 'y') + "\n"));
}

TEST_F(Messages, CountModeShowsNothingAndReturnsTheErrorsSoFar) {
  auto out = run_captured([] {
    error_msg(MSG_ERROR, "misc", 1, "one", "");
    error_msg(MSG_WARNING, "misc", 2, "warn", "");
    EXPECT_EQ(2, error_msg(MSG_ERROR, "misc", 3, "two", ""));
  });
  std::size_t before = out.console.size();
  out = run_captured([] { EXPECT_EQ(2, error_msg(MSG_COUNT, "misc", 4, "")); });
  EXPECT_GT(before, 0u);
  EXPECT_EQ("", out.console);
  EXPECT_EQ(2, error_count);
}

namespace routed {
// A plain function pointer carries no captures, so window records its arguments in these globals.
// It copies the text because the message line lives on the stack of error_msg_list.
int mode = -1;
std::string module, text;
int line = 0;
bool aborted = false;
void window(int m, const char* const labels[4], std::string_view mod, int l, const char* t) {
  mode = m;
  module = std::string(labels[m]) + "|" + std::string(mod);
  line = l;
  text = t;
}
void abort_console() { aborted = true; }
}  // namespace routed

TEST_F(Messages, GraphicsRouteHandsTheMessageToTheWindowAndFatalStillEnds) {
  set_console_route(routed::window, routed::abort_console);
  error_mode = 2;
  auto out = run_captured([] { error_msg(MSG_WARNING, "v3chk", 697, "Surface sort failed", ""); });
  EXPECT_EQ("", out.console);
  EXPECT_EQ(MSG_WARNING, routed::mode);
  EXPECT_EQ("*** warning ***|v3chk", routed::module);
  EXPECT_EQ(697, routed::line);
  EXPECT_EQ(" Surface sort failed\n", routed::text);
  // window returns even for a fatal message, so the status comes from program_exit.
  out = run_captured([] { error_msg(MSG_FATAL, "grcons", 5, "Too many windows: > MAXGRWIN", ""); });
  EXPECT_EQ(EXIT_FATAL, out.status);
  // Back on the console route with the same functions installed: abort_console is called and
  // returns, and program_exit still ends the run.
  error_mode = 0;
  out = run_captured([] { error_msg(MSG_FATAL, "misc", 7, "gone", ""); });
  EXPECT_TRUE(routed::aborted);
  EXPECT_EQ(EXIT_FATAL, out.status);
  set_console_route(nullptr, nullptr);
}

TEST(TextHelpers, JoinIntTextAndEqual) {
  char dst[8];
  // Eight bytes hold seven characters and the NUL: abc, then four of defgh; ij is not reached.
  EXPECT_STREQ("abcdefg", join_text(dst, sizeof dst, "abc", "defgh", "ij", ""));
  EXPECT_STREQ("ab", join_text(dst, sizeof dst, "ab", "", "cd"));
  const char* a = int_text(-32768);
  const char* b = int_text(42);
  EXPECT_STREQ("-32768", a);
  EXPECT_STREQ("42", b);
  // This third call reuses the buffer behind a, which has been compared by now.
  EXPECT_STREQ("9223372036854775807", int_text(9223372036854775807L));
  EXPECT_EQ(1, text_equal("3a", "3a"));
  EXPECT_EQ(0, text_equal("3a", "3A"));
  EXPECT_EQ(0, text_equal("3", "3 "));
}

TEST(ProgramEnd, DefaultSinkEndsTheProcessWithTheStatus) {
  // EXPECT_EXIT runs its statement in a child process, so std::exit ends only that child.
  EXPECT_EXIT(error_msg(MSG_FATAL, "misc", 1, "bye", ""), ::testing::ExitedWithCode(EXIT_FATAL),
              "");
  EXPECT_EXIT(program_exit(0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace viewer
