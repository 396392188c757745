// Helpers for the core tests: run a piece of the viewer with its console
// output captured and its program end turned into a status, and feed it a
// geometry text as input file; for the runs of the built viewer, files, shell
// quoting and a folder a test case.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace viewer::testing {

struct Outcome {
  std::string console;  // everything written on the console route
  int status = -1;      // exit status, or -1 when the code returned
};

// Runs body with console_out captured and the exit sink throwing.
Outcome run_captured(const std::function<void()>& body);

// Resets the run-wide state of the core (counts, arrays, error count, input,
// log, token reader) and frees the geometry arrays of an earlier load.
void reset_core();

// Makes text the input file (read from a temporary file, so that it can be
// rewound like a real one).
void set_input(const std::string& text);

// Pre-scan, allocation of the form's arrays and the reading pass of text,
// as the driver does it; the arrays stay in XYZ/SRF3 or XY/SRF2.
Outcome load(const std::string& text);

// text with every run of digits that follows marker replaced by "#".
std::string mask_numbers_after(const std::string& text, const std::string& marker);

// A log file captured in memory while it is in use.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  std::string text();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A file's bytes (empty when it cannot be read), and a file made of text.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// s as one word of a shell command, in single quotes.
inline std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// An empty folder for the running test case, PREFIX_PID_CASE in the
// temporary folder (cases run in parallel processes under ctest).
inline std::filesystem::path fresh_test_folder(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       (prefix + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Fixture that leaves the core's run-wide state clean before and after.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_core(); }
  void TearDown() override { reset_core(); }
};

}  // namespace viewer::testing
