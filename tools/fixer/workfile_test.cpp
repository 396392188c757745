/*
 * Tries the work-file functions with four arrangements of program path, data path and $TMPDIR.
 * Each case must report the expected path, read back its line after the rewind and leave the
 * folders empty.
 */
#include "tools/fixer/workfile.h"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/fixer/run_program.h"

namespace fendrel {
namespace {

namespace fs = std::filesystem;

// Written, read back from the start, and never visible as a file in any folder.
TEST(WorkFile, ProgramFolderElseDataFolderElseTemporaryFolderElseMemory) {
  std::string bin = fendrel_test::MakeScratchFolder();
  std::string data = fendrel_test::MakeScratchFolder();
  std::string tmp = fendrel_test::MakeScratchFolder();
  std::string missing = bin + "/no-such-folder";
  struct Case {
    std::string program, data_file, tmpdir, path;
  } cases[] = {
      {bin + "/Fendrel", data + "/d.vs", tmp, bin + "/TMP.TXT"},
      {"Fendrel", data + "/d.vs", tmp, "TMP.TXT"},
      {missing + "/Fendrel", data + "/d.vs", tmp, data + "/TMP.TXT"},
      {missing + "/Fendrel", missing + "/d.vs", tmp, tmp + "/TMP.TXT"},
  };
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  const char* saved = std::getenv("TMPDIR");
  std::string old_tmpdir = saved ? saved : "";
  fs::path here = fs::current_path();
  // The bare name "Fendrel" carries no folder; standing in bin keeps a relative file inside a
  // folder the loop inspects.
  fs::current_path(bin);
  for (const Case& c : cases) {
    setenv("TMPDIR", c.tmpdir.c_str(), 1);
    WorkFile file = OpenWorkFile(c.program, "TMP", c.data_file);
    EXPECT_EQ(c.path, file.path);
    std::fputs("S    1    1    2    3    0    0    0  0.9  a\n", file.stream);
    RewindWorkFile(file);
    char line[64] = "";
    EXPECT_NE(nullptr, std::fgets(line, sizeof line, file.stream));
    EXPECT_STREQ("S    1    1    2    3    0    0    0  0.9  a\n", line);
    // Looked at before the close: a named file deleted on closing would go unnoticed afterwards.
    for (const std::string& folder : {bin, data, tmp}) EXPECT_TRUE(fs::is_empty(folder)) << c.program;
    CloseWorkFile(file);
  }
  fs::current_path(here);
  if (saved) setenv("TMPDIR", old_tmpdir.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace fendrel
