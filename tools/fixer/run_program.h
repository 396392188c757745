// Test support: runs a built program as a user would, in a folder of the test's own.
#pragma once

#include <string>
#include <vector>

#include "toolsupport/TestFiles.h"

namespace fendrel_test {

struct RunResult {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string error;   // everything written to standard error
};

struct RunOptions {
  std::string program;             // file to execute
  std::string argv0;               // name it is started under (the program path it sees)
  std::vector<std::string> args;
  std::string input;               // standard input
  std::string cwd;                 // current directory of the run
  long file_size_limit = -1;       // bytes any file write may reach (-1: none); writes beyond fail
  bool cwd_removed = false;        // the current directory is removed once the program is in it
  bool unprivileged = false;       // run as "nobody" when the test runs as the superuser (status 125
                                   // when that account cannot be taken)
};

RunResult RunProgram(const RunOptions& options);

// Starts all runs at once, then waits for each; results in the order of `runs`.
std::vector<RunResult> RunPrograms(const std::vector<RunOptions>& runs);

// A fresh, empty folder under the system's temporary folder, removed with its contents at exit.
std::string MakeScratchFolder();

// A file's bytes, and a file made of the given bytes.
inline constexpr auto& ReadFile = tools::testing::ReadBytes;
inline constexpr auto& WriteFile = tools::testing::WriteBytes;

}  // namespace fendrel_test
