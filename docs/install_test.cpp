// cmake --install into a fresh prefix: the programs, the man pages, the
// documents and examples, and the viewer's message file where the installed
// viewer finds it from any working directory.
#include <fstream>
#include <iterator>
#include <string>

#include "docs/doc_test_support.h"

namespace {

using namespace doc_test;

class Install : public Folder {};

TEST_F(Install, LayoutAndMessageFileFoundFromAnyFolder) {
  const fs::path prefix = dir_ / "prefix";
  const Outcome install = Run(CMAKE_COMMAND_PATH, {"--install", BINARY_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(0, install.status) << install.out << install.err;

  const std::string package = SUITE_PACKAGE;
  for (const char* program : {"Glarion", "Tolvane", "Caldris", "Fendrel", "Quorrel"}) {
    EXPECT_TRUE(fs::exists(prefix / "bin" / program)) << program;
    EXPECT_TRUE(fs::exists(prefix / "share/man/man1" / (std::string(program) + ".1"))) << program;
  }
  EXPECT_TRUE(fs::exists(prefix / "share/man/man5/viewfactor-files.5"));
  const fs::path doc = prefix / "share/doc" / package;
  for (const char* file : {"README.md", "FORMATS.md", "examples/Glarion-room.vs", "examples/duct-bin.vf",
                           "examples/shape-form.vs"})
    EXPECT_TRUE(fs::exists(doc / file)) << file;
  // Every relative link and picture of the installed documents leads to an installed file.
  for (const char* document : {"README.md", "FORMATS.md"}) {
    std::ifstream in(doc / document);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int links = 0;
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
      const std::size_t end = text.find_first_of(")#", at + 2);
      const std::string target = text.substr(at + 2, end - at - 2);
      if (target.empty() || target.find(':') != std::string::npos) continue;  // an anchor or a web address
      ++links;
      EXPECT_TRUE(fs::exists(doc / target)) << document << ": " << target;
    }
    if (std::string(document) == "README.md") {
      EXPECT_GT(links, 0);
    }
  }
  EXPECT_TRUE(fs::exists(prefix / "share" / package / "GLARION.HLP"));
  EXPECT_FALSE(fs::exists(prefix / "bin/GLARION.HLP"));

  // The viewer run from another folder, directly and through a link elsewhere,
  // reaches its drawing: it found GLARION.HLP under ../share/<package>/.
  const fs::path work = dir_ / "work";
  fs::create_directories(work / "links");
  fs::copy_file(doc / "examples/Glarion-room.vs", work / "room.vs");
  fs::create_symlink(prefix / "bin/Glarion", work / "links/Glarion");
  for (const fs::path& program : {prefix / "bin/Glarion", work / "links/Glarion"}) {
    SCOPED_TRACE(program.string());
    fs::remove(work / "room.png");
    const Outcome r = RunIn(work, program.string(),
                            {"--keys", "Tab Tab Tab Enter", "--picture", "room.png", "room.vs"});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("GLARION.HLP")) << r.out;
    EXPECT_TRUE(fs::exists(work / "room.png"));
  }
  // Installed pages read as man pages.
  const Outcome man = Run("sh", {"-c", "MANPATH=" + Quoted((prefix / "share/man").string()) +
                                           " MANWIDTH=80 man -E UTF-8 Glarion"});
  EXPECT_EQ(0, man.status) << man.err;
  EXPECT_NE(std::string::npos, man.out.find("--check")) << man.out;
}

}  // namespace
