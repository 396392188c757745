// --help and --version of the five programs, and the rule that the usage
// names every option a program accepts.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "docs/doc_test_support.h"
#include "suite_version.h"

namespace {

using namespace doc_test;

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
        "--sequence", "--hide-back", "--zoom", "--centre", "--colour", "--check", "--"}},
      {"Tolvane", PROG_Tolvane, {"--help", "-h", "--version", "--check", "--"}},
      {"Caldris", PROG_Caldris, {"--help", "-h", "--version", "--environment", "--csv", "--"}},
      {"Fendrel", PROG_Fendrel, {"--help", "-h", "--version"}},
      {"Quorrel", PROG_Quorrel, {"--help", "-h", "--version"}},
  };
  return programs;
}

// Runs in the test's folder with empty standard input.
class Usage : public Folder {
 protected:
  Outcome Run(const Program& p, const std::vector<std::string>& args) { return Folder::Run(p.path, args); }
  // Files a run left in its folder besides out.txt and err.txt.
  int LeftFiles() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})) - 2; }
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

// The man page's source writes each - of an option as \-.
TEST(ManPage, NamesEveryOption) {
  for (const Program& p : Programs()) {
    const std::string page = ReadFile(fs::path(SOURCE_DIR) / "docs/man" / (std::string(p.name) + ".1"));
    ASSERT_FALSE(page.empty()) << p.name;
    for (std::string_view o : p.options) {
      std::string roff;
      for (char c : o) roff += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(std::string::npos, page.find(roff)) << p.name << ".1 does not name " << o;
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
