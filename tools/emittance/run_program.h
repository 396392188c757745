// Test helper: runs a built program from its own scratch folder, as an analyst would, and the
// checks that Tolvane and Caldris share (impossible VF files, pipes and the own log refused).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "toolsupport/BadVFFiles.h"
#include "toolsupport/TestFiles.h"

namespace tolvane {

// A file's bytes, and a file made of the given bytes.
inline constexpr auto& ReadFile = tools::testing::ReadBytes;
inline constexpr auto& WriteFile = tools::testing::WriteBytes;

using tools::testing::MaskedLog;

// A folder holding a copy of the program (its log lands beside it).
class ProgramFolder {
 public:
  // The folder is new and private to this process (test cases run in parallel processes).
  ProgramFolder(const std::string& program, const std::string& name)
      : dir_(UniqueFolder(name)), name_(std::filesystem::path(program).filename()) {
    std::filesystem::copy_file(program, dir_ + name_);
  }
  ~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  std::string Path(const std::string& file) const { return dir_ + file; }
  void Write(const std::string& file, const std::string& text) const { WriteFile(Path(file), text); }
  std::string Read(const std::string& file) const { return ReadFile(Path(file)); }

  struct Result {
    int status;
    std::string console;  // standard error
  };
  // Runs "./<program> <arguments>" in the folder with `input` on standard input.
  Result Run(const std::string& arguments, const std::string& input = "", const std::string& environment = "") const {
    Write(".stdin", input);
    const std::string command = "cd '" + dir_ + "' && " + environment + " ./" + name_ + " " + arguments +
                                " < .stdin 2> .stderr > .stdout";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(".stderr")};
  }

 private:
  static std::string UniqueFolder(const std::string& name) {
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a folder like " << pattern;
    return pattern + "/";
  }
  std::string dir_, name_;
};

// A test whose folder, named after the running test, holds a copy of the program.
class ProgramTest : public testing::Test {
 protected:
  explicit ProgramTest(const std::string& program)
      : folder_(program, FolderName()) {}
  const ProgramFolder& folder() const { return folder_; }

 private:
  // Suite, case and process: cases of the same name in two suites run in parallel under ctest.
  static std::string FolderName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(getpid());
  }

  ProgramFolder folder_;
};

// Each VF file that cannot hold what its header claims, given as in.vf in `arguments`: the run ends
// with status 2 and the file's FATAL line after `running`, in.vf unchanged and `output` not made.
inline void ExpectBadVFFilesFatal(const ProgramFolder& folder, const std::string& arguments,
                                  const std::string& running, const std::string& output) {
  for (const auto& c : tools::testing::BadVFFiles()) {
    folder.Write("in.vf", c.bytes);
    const auto result = folder.Run(arguments);
    EXPECT_EQ(2, result.status) << c.what;
    EXPECT_EQ(running + c.fatal, result.console) << c.what;
    EXPECT_EQ(c.bytes, folder.Read("in.vf")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder.Path(output))) << c.what;
  }
}

// A run given a pipe or the program's own log where a file belongs, or a log it cannot write.
struct RefusalCase {
  const char* what;
  std::string arguments;
  int status;
  std::string console;
};

// Runs each case (under a timeout of 20 s) with a pipe named "pipe" in the folder, and `output` and
// the program's log `log` removed first. The log is a link to saved.log, which holds the bytes of
// the input `saved_from`, where the arguments name saved.log, and a link to /dev/full where the
// case's description says "full". Wants the case's status and console, the `inputs` unchanged,
// `output` made only by a successful run, and saved.log unchanged at the end.
inline void ExpectRefusals(const ProgramFolder& folder, const std::vector<RefusalCase>& cases,
                           const std::vector<std::string>& inputs, const std::string& saved_from,
                           const std::string& output, const std::string& log) {
  ASSERT_EQ(0, mkfifo(folder.Path("pipe").c_str(), 0600));
  std::vector<std::string> before;
  for (const std::string& input : inputs) before.push_back(folder.Read(input));
  const std::string saved = folder.Read(saved_from);
  for (const RefusalCase& c : cases) {
    std::filesystem::remove(folder.Path(output));
    std::filesystem::remove(folder.Path(log));
    if (c.arguments.find("saved.log") != std::string::npos) {
      folder.Write("saved.log", saved);
      std::filesystem::create_symlink("saved.log", folder.Path(log));
    }
    if (std::string(c.what).find("full") != std::string::npos)
      std::filesystem::create_symlink("/dev/full", folder.Path(log));
    const auto result = folder.Run(c.arguments, "", "timeout 20");
    EXPECT_EQ(c.status, result.status) << c.what;
    EXPECT_EQ(c.console, result.console) << c.what;
    for (std::size_t k = 0; k < inputs.size(); ++k) EXPECT_EQ(before[k], folder.Read(inputs[k])) << c.what;
    EXPECT_EQ(c.status == 0, std::filesystem::exists(folder.Path(output))) << c.what;
  }
  EXPECT_EQ(saved, folder.Read("saved.log"));
}

}  // namespace tolvane
