// Shared pieces of the documentation checks: files, shell quoting, running a
// program in a folder of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace doc_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string Quoted(std::string_view s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Outcome {
  int status;
  std::string out, err;
};

// Runs program with args in folder dir, standard input from /dev/null; the
// output streams are kept in dir as out.txt and err.txt.
inline Outcome RunIn(const fs::path& dir, std::string_view program, const std::vector<std::string>& args) {
  std::string cmd = "cd " + Quoted(dir.string()) + " && SDL_AUDIODRIVER=dummy " + Quoted(program);
  for (const std::string& a : args) cmd += " " + Quoted(a);
  cmd += " </dev/null >out.txt 2>err.txt";
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "out.txt"), ReadFile(dir / "err.txt")};
}

// A fresh folder for one test case, removed at its end.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("docs_" + std::to_string(getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Outcome Run(std::string_view program, const std::vector<std::string>& args) { return RunIn(dir_, program, args); }

  fs::path dir_;
};

}  // namespace doc_test
