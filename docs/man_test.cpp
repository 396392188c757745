// The man pages format without a warning (groff -ww, man --warnings).
#include <string>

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

}  // namespace
