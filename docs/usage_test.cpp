// --help and --version of the five programs, and the rule that the usage
// names every option a program accepts.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "suite_version.h"

namespace {

namespace fs = std::filesystem;

// Every option each program accepts, one table a program. An option added to a
// program goes into its table: the test then wants it in the --help text.
struct Program {
  const char* name;
  const char* path;
  std::vector<std::string_view> options;
};

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"Glarion", PROG_Glarion,
       {"--help", "-h", "--version", "--headless", "--keys", "--keys-file", "--view", "--picture",
        "--sequence", "--"}},
      {"Tolvane", PROG_Tolvane, {"--help", "-h", "--version"}},
      {"Caldris", PROG_Caldris, {"--help", "-h", "--version"}},
      {"Fendrel", PROG_Fendrel, {"--help", "-h", "--version"}},
      {"Quorrel", PROG_Quorrel, {"--help", "-h", "--version"}},
  };
  return programs;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Quoted(std::string_view s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Outcome {
  int status;
  std::string out, err;
};

class Usage : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("usage_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs in the test's folder with empty standard input.
  Outcome Run(const Program& p, const std::vector<std::string>& args) {
    std::string cmd = "cd " + Quoted(dir_.string()) + " && SDL_AUDIODRIVER=dummy " + Quoted(p.path);
    for (const std::string& a : args) cmd += " " + Quoted(a);
    cmd += " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir_ / "out.txt"), ReadFile(dir_ / "err.txt")};
  }
  // Files a run left in its folder besides out.txt and err.txt.
  int LeftFiles() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})) - 2; }

  fs::path dir_;
};

// The option as a word of the text: not a piece of a longer option.
bool NamesOption(const std::string& text, std::string_view option) {
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == ',' || text[at - 1] == '\n';
    const bool ends = end == text.size() || text[end] == ' ' || text[end] == ',' || text[end] == '=' ||
                      text[end] == '\n';
    if (starts && ends) return true;
  }
  return false;
}

TEST_F(Usage, HelpPrintsTheFullUsageOnStandardOutput) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    for (const char* option : {"--help", "-h"}) {
      const Outcome r = Run(p, {option});
      EXPECT_EQ(0, r.status);
      EXPECT_EQ("", r.err);
      EXPECT_EQ(0, r.out.rfind(std::string("Usage: ") + p.name + " ", 0)) << r.out;
      for (std::string_view needed : {"Arguments", "Options:", "Exit status:"})
        EXPECT_NE(std::string::npos, r.out.find(needed)) << needed;
      for (std::string_view o : p.options) EXPECT_TRUE(NamesOption(r.out, o)) << "--help does not name " << o;
      std::istringstream lines(r.out);
      for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 80u) << l;
    }
    EXPECT_EQ(0, LeftFiles()) << "--help wrote a file";
  }
}

TEST_F(Usage, VersionNamesProgramAndSuiteVersion) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const Outcome r = Run(p, {"--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(std::string(p.name) + " (" + suite::kProjectName + ") " + suite::kVersion + "\n", r.out);
    EXPECT_EQ(0, LeftFiles()) << "--version wrote a file";
  }
}

// A first argument beginning with ? keeps the short usage text and status 1,
// whatever follows it.
TEST_F(Usage, QuestionMarkFirstStillGivesTheShortUsage) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const Outcome plain = Run(p, {"?"});
    EXPECT_EQ(1, plain.status);
    EXPECT_EQ(std::string::npos, (plain.out + plain.err).find("Usage:"));
    for (const char* option : {"--help", "--version"}) {
      const Outcome r = Run(p, {"?", option});
      EXPECT_EQ(1, r.status) << option;
      EXPECT_EQ(plain.out, r.out) << option;
      EXPECT_EQ(plain.err, r.err) << option;
    }
  }
}

// --help after file names and before "--" still answers; after "--" it is a name.
TEST_F(Usage, HelpAmongArgumentsAndAfterDoubleDash) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const Outcome among = Run(p, {"a.vf", "--help"});
    EXPECT_EQ(0, among.status);
    EXPECT_EQ(0, among.out.rfind("Usage: ", 0));
  }
  const Outcome after = Run(Programs()[0], {"--", "--help"});
  EXPECT_EQ(2, after.status);
  EXPECT_NE(std::string::npos, after.out.find("Failed to open input file: --help")) << after.out;
}

}  // namespace
