// The man pages format without a warning (groff -ww, man --warnings), and their font macros keep
// the blanks of the prose.
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "docs/doc_test_support.h"

namespace {

using namespace doc_test;

const char* const kPages[] = {"Glarion.1", "Tolvane.1", "Caldris.1", "Fendrel.1", "Quorrel.1", "viewfactor-files.5"};

class ManPages : public Folder {};

TEST_F(ManPages, FormatWithoutWarnings) {
  ASSERT_EQ(0, std::system("command -v groff >/dev/null && command -v man >/dev/null"))
      << "groff and man are needed (Debian packages groff-base and man-db; scripts/test.sh installs them)";
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    const std::string path = std::string(MAN_BUILD_DIR) + "/" + page;
    ASSERT_TRUE(fs::exists(path));
    const Outcome groff = Run("sh", {"-c", "groff -ww -z -t -man " + Quoted(path)});
    EXPECT_EQ(0, groff.status);
    EXPECT_EQ("", groff.err);
    const Outcome man = Run("sh", {"-c", "MANWIDTH=80 man --warnings -E UTF-8 -l " + Quoted(path)});
    EXPECT_EQ(0, man.status);
    EXPECT_EQ("", man.err);
    EXPECT_NE(std::string::npos, man.out.find("NAME")) << man.out;
    EXPECT_EQ(std::string::npos, man.out.find("@VERSION@"));
  }
}

// The arguments of a macro line, blanks separating them and double quotes grouping them.
std::vector<std::string> MacroArguments(const std::string& rest) {
  std::vector<std::string> args;
  std::size_t at = 0;
  while ((at = rest.find_first_not_of(' ', at)) != std::string::npos) {
    if (rest[at] == '"') {
      const std::size_t end = rest.find('"', at + 1);
      args.push_back(rest.substr(at + 1, end == std::string::npos ? end : end - at - 1));
      at = end == std::string::npos ? end : end + 1;
    } else {
      const std::size_t end = rest.find(' ', at);
      args.push_back(rest.substr(at, end == std::string::npos ? end : end - at));
      at = end;
    }
    if (at == std::string::npos) break;
  }
  return args;
}

// The text with each escape (\(dq, \fR, \-, ...) as one '#': an escape is no letter of a word.
std::string WithoutEscapes(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\') {
      out += text[k];
    } else if (k + 1 < text.size()) {
      const char kind = text[++k];
      if (kind == '(') k += 2;  // \(xx
      else if (kind == 'f') k += 1;  // \fX
      out += '#';
    }
  }
  return out;
}

// .BR, .RB, .IR, ... join their arguments without a blank, so prose written after the arguments
// on the same line loses its blanks ("and a control" shows as "andacontrol"): two neighbouring
// arguments where a word ends and the next begins are such prose.
TEST(ManPageSources, FontMacrosDoNotRunWordsTogether) {
  for (const char* page : kPages) {
    std::istringstream lines(ReadFile(std::string(MAN_BUILD_DIR) + "/" + page));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      if (line.size() < 4 || line[0] != '.' || std::string("BIR").find(line[1]) == std::string::npos ||
          std::string("BIR").find(line[2]) == std::string::npos || line[1] == line[2] || line[3] != ' ')
        continue;
      const std::vector<std::string> args = MacroArguments(WithoutEscapes(line.substr(4)));
      for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& a = args[k - 1];
        const std::string& b = args[k];
        if (!a.empty() && !b.empty() && std::isalpha(static_cast<unsigned char>(a.back())) &&
            std::isalpha(static_cast<unsigned char>(b.front()))) {
          ADD_FAILURE() << page << ":" << number << ": '" << a << "' and '" << b << "' run together: " << line;
          break;
        }
      }
    }
  }
}

}  // namespace
