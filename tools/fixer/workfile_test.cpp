#include "tools/fixer/workfile.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/fixer/run_program.h"

namespace fendrel {
namespace {

namespace fs = std::filesystem;

// Written, read back from the start, and never visible as a file in the folder.
TEST(WorkFile, AnonymousInTheProgramFolderOrElseTheCurrentDirectory) {
  std::string folder = fendrel_test::MakeScratchFolder();
  struct Case {
    std::string program;
    std::string path;
  } cases[] = {
      {folder + "/Fendrel", folder + "/TMP.TXT"},
      {folder + "/no-such-folder/Fendrel", "TMP.TXT"},
  };
  fs::path here = fs::current_path();
  fs::current_path(folder);
  for (const Case& c : cases) {
    WorkFile file = OpenWorkFile(c.program, "TMP");
    EXPECT_EQ(c.path, file.path);
    std::fputs("S    1    1    2    3    0    0    0  0.9  a\n", file.stream);
    RewindWorkFile(file);
    char line[64] = "";
    EXPECT_NE(nullptr, std::fgets(line, sizeof line, file.stream));
    EXPECT_STREQ("S    1    1    2    3    0    0    0  0.9  a\n", line);
    EXPECT_TRUE(fs::is_empty(folder)) << c.program;
    CloseWorkFile(file);
  }
  fs::current_path(here);
}

}  // namespace
}  // namespace fendrel
