#include "toolsupport/Temporaries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// The id of a process that has just ended.
std::string EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return std::to_string(child);
}

TEST(Temporaries, PatternNamesTheTargetProgramAndProcess) {
  const std::string pattern = TemporaryPattern("/data/run/out.vf");
  EXPECT_EQ("/data/run/.out.vf." + ProgramName() + "-" + std::to_string(getpid()) + ".XXXXXX", pattern);
  EXPECT_EQ("./.x." + ProgramName() + "-" + std::to_string(getpid()) + ".XXXXXX", TemporaryPattern("x"));
  EXPECT_EQ("/.x." + ProgramName() + "-" + std::to_string(getpid()) + ".XXXXXX", TemporaryPattern("/x"));
  // A name of 255 bytes still gives a temporary whose entry fits in 255 bytes.
  const std::string entry = TemporaryPattern("/d/" + std::string(255, 'n')).substr(3);
  EXPECT_GE(255u, entry.size());
}

// Only this program's temporaries whose process has ended are removed; a running process's,
// another program's, an old-style name and anything not a regular file stay.
TEST(Temporaries, OnlyStaleTemporariesOfThisProgramAreRemoved) {
  TempDir dir;
  const std::string program = ProgramName(), ended = EndedProcess(), self = std::to_string(getpid());
  const std::string stale[] = {".out.vf." + program + "-" + ended + ".a1B2c3",
                               ".picture.png." + program + "-" + ended + ".zzzzzz"};
  const std::string kept[] = {".out.vf." + program + "-" + self + ".a1B2c3",   // this run
                              ".out.vf." + program + "-1.a1B2c3",              // a process that exists
                              ".out.vf.Other-" + ended + ".a1B2c3",            // another program
                              ".out.vf.X" + program + "-" + ended + ".a1B2c3",  // not this program's name
                              ".out.vf.a1B2c3",                                // no process id
                              "out.vf." + program + "-" + ended + ".a1B2c3",   // not hidden
                              ".out.vf." + program + "-" + ended + ".a1B2"};   // not six random characters
  for (const std::string& name : stale) WriteBytes(dir.File(name), "partial");
  for (const std::string& name : kept) WriteBytes(dir.File(name), "partial");
  const std::string link = ".link." + program + "-" + ended + ".a1B2c3";
  std::filesystem::create_symlink(dir.File(kept[0]), dir.File(link));
  EXPECT_EQ(2, RemoveStaleTemporaries(dir.path()));
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link)));
  EXPECT_EQ(0, RemoveStaleTemporaries(dir.File("absent")));
}

}  // namespace
}  // namespace tools
