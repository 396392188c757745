/*
 * Compares the exact console and log text of messages, then the error count, the FATAL exit and
 * the places OpenLog tries. Most tests go through Issue, which gives one message a fresh log file
 * and hands back both outputs. The log stream, the error count and the current folder belong to
 * the process, so tests set or restore them instead of relying on a fresh start. FATAL cases run
 * in a child process, whose log file the parent reads afterwards.
 */
#include "toolsupport/Message.h"

#include <gtest/gtest.h>

#include <string>

#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::ReadBytes;
using testing::TempDir;

// Runs one message with the log going to a file; returns {console, log}.
std::pair<std::string, std::string> Issue(int level, std::initializer_list<std::string_view> pieces,
                                          int* count = nullptr) {
  TempDir dir;
  std::string log_path = dir.File("t.log");
  SetLogStream(std::fopen(log_path.c_str(), "w"));
  CaptureStderr();
  int result = Message(level, "/src/tools/emittance/Tolvane.cpp", 42, pieces);
  std::string console = GetCapturedStderr();
  // Closing comes before reading: it flushes the file and clears the stream, so that a later
  // message does not write to this log.
  CloseLog();
  if (count) *count = result;
  return {console, ReadBytes(log_path)};
}

TEST(Message, WritesLevelWordTextAndLocation) {
  struct Case {
    int level;
    std::initializer_list<std::string_view> pieces;
    std::string console;
    std::string log;
  };
  // The console puts the text right after the level word, and the text brings its own leading
  // blank; the log puts the location between them and the text on a second line. An empty piece
  // ends the list, and no pieces at all still give a blank and a newline.
  const Case cases[] = {
      {2, {"Too many iterations for normalization"},
       "ERROR Too many iterations for normalization\n",
       "ERROR  (file Tolvane, line 42)\n Too many iterations for normalization\n"},
      {0, {"a", "b", "", "not shown"}, "NOTE ab\n", "NOTE  (file Tolvane, line 42)\n ab\n"},
      {1, {" leading blank"}, "WARNING  leading blank\n", "WARNING  (file Tolvane, line 42)\n  leading blank\n"},
      {0, {}, "NOTE \n", "NOTE  (file Tolvane, line 42)\n \n"},
  };
  for (const Case& c : cases) {
    auto [console, log] = Issue(c.level, c.pieces);
    EXPECT_EQ(c.console, console);
    EXPECT_EQ(c.log, log);
  }
}

TEST(Message, CutsTextAt255CharactersWithLeadingBlank) {
  std::string a(200, 'a'), b(100, 'b');
  auto [console, log] = Issue(0, {a, b});
  // The leading blank counts towards the limit: 1 + 200 + 54 = 255. The newline is added after the
  // cut.
  std::string text = " " + a + std::string(54, 'b') + "\n";
  EXPECT_EQ("NOTE" + text, console);
  EXPECT_EQ("NOTE  (file Tolvane, line 42)\n" + text, log);
}

TEST(Message, CountsErrorsAndResetsOnLevelBelowMinusOne) {
  // Earlier tests in this process may have issued errors, so the count is brought to 0 first.
  Message(-2, __FILE__, __LINE__, {});
  int count = 0;
  Issue(2, {"one"}, &count);
  EXPECT_EQ(1, count);
  Issue(1, {"warning does not count"}, &count);
  EXPECT_EQ(1, count);
  Issue(2, {"two"}, &count);
  EXPECT_EQ(2, count);
  // Level -1 returns before the pieces are looked at, so nothing is written and the count stays at
  // 2.
  EXPECT_EQ(2, Message(-1, __FILE__, __LINE__, {"ignored"}));
  EXPECT_EQ(2, ErrorCount());
  EXPECT_EQ(0, Message(-2, __FILE__, __LINE__, {}));
  EXPECT_EQ(0, ErrorCount());
}

TEST(Message, NegativeLevelWritesNothing) {
  auto [console, log] = Issue(-1, {"silent"});
  EXPECT_EQ("", console);
  EXPECT_EQ("", log);
}

TEST(Message, BeforeLogIsOpenGoesToConsoleOnly) {
  CloseLog();
  CaptureStderr();
  Message(MSG_WARNING, "ReadVF.cpp", 7, {"console only"});
  EXPECT_EQ("WARNING console only\n", GetCapturedStderr());
  EXPECT_EQ(nullptr, LogStream());
}

TEST(MessageDeathTest, FatalAndLevelsAboveThreeExitWithStatus2) {
  // Level 7 is lowered to 3 before the level word is looked up, so it also prints FATAL.
  for (int level : {3, 7}) {
    EXPECT_EXIT(Message(level, "Heap.cpp", 1, {"stop here"}), ::testing::ExitedWithCode(2), "^FATAL stop here\n$");
  }
}

TEST(MessageDeathTest, FatalLeavesLocationInLog) {
  TempDir dir;
  std::string log_path = dir.File("fatal.log");
  EXPECT_EXIT(
      {
        SetLogStream(std::fopen(log_path.c_str(), "w"));
        Message(MSG_FATAL, "a/b/SaveVF.cpp", 9, {"Undefined format: ", "2"});
      },
      ::testing::ExitedWithCode(2), "FATAL Undefined format: 2");
  EXPECT_EQ("FATAL  (file SaveVF, line 9)\n Undefined format: 2\n", ReadBytes(log_path));
}

// Each place other than the program's folder is named in one NOTE line on the console, never in
// the log.
TEST(OpenLog, FallsBackToCurrentFolderThenToNoLogWithANote) {
  TempDir dir;
  std::string here = std::filesystem::current_path().string();
  // The fallback log has a relative name, so the current folder decides where it lands.
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  // Asked again after the change, because the system may report the folder under another spelling
  // than dir.path(), and the NOTE uses the system's.
  std::string current = std::filesystem::current_path().string();

  // No bin folder yet: the log goes to the current folder.
  CaptureStderr();
  EXPECT_EQ("Tolvane.log", OpenLog(dir.File("bin/Tolvane"), "Tolvane", ".log"));
  EXPECT_EQ("NOTE Log written to " + current + "/Tolvane.log: cannot create " + dir.File("bin/Tolvane.log") +
                " (No such file or directory)\n",
            GetCapturedStderr());
  CloseLog();
  // The NOTE is issued before the new stream becomes the log, which is why the file is still
  // empty.
  EXPECT_EQ("", ReadBytes(dir.File("Tolvane.log")));
  std::filesystem::create_directory(dir.File("bin"));
  CaptureStderr();
  EXPECT_EQ(dir.File("bin/Tolvane.log"), OpenLog(dir.File("bin/Tolvane"), "Tolvane", ".log"));
  EXPECT_EQ("", GetCapturedStderr());
  CloseLog();
  CaptureStderr();
  EXPECT_EQ("FENDREL.LOG", OpenLog(dir.File("missing/FENDREL"), "FENDREL", ".LOG"));
  EXPECT_NE("", GetCapturedStderr());
  EXPECT_NE(nullptr, LogStream());
  CloseLog();
  EXPECT_TRUE(std::filesystem::exists(dir.File("FENDREL.LOG")));

  // A current folder that has gone away: no log at all, and messages still reach the console.
  std::filesystem::create_directory(dir.File("gone"));
  ASSERT_EQ(0, chdir(dir.File("gone").c_str()));
  // With its folder removed, a relative name can no longer be created, so the second place fails
  // too.
  std::filesystem::remove(dir.File("gone"));
  CaptureStderr();
  EXPECT_EQ("", OpenLog(dir.File("missing/Caldris"), "Caldris", ".log"));
  EXPECT_EQ("NOTE No log written: cannot create " + dir.File("missing/Caldris.log") +
                " (No such file or directory) nor Caldris.log in the current directory\n",
            GetCapturedStderr());
  CaptureStderr();
  // A program path without a folder makes both places the same name; it is tried once, and the
  // text has no "nor" part.
  EXPECT_EQ("", OpenLog("Caldris", "Caldris", ".log"));
  EXPECT_EQ("NOTE No log written: cannot create Caldris.log (No such file or directory)\n", GetCapturedStderr());
  EXPECT_EQ(nullptr, LogStream());
  CaptureStderr();
  Message(MSG_NOTE, __FILE__, __LINE__, {"still here"});
  EXPECT_EQ("NOTE still here\n", GetCapturedStderr());
  // Later tests in this process would otherwise start in a removed folder.
  ASSERT_EQ(0, chdir(here.c_str()));
}

}  // namespace
}  // namespace tools
