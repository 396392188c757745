/*
 * Opens unnamed files against real scratch folders and checks both where each one landed and that
 * no directory entry stays behind. The folder helpers are checked on plain strings, and the
 * temporary folders by changing TMPDIR for the length of one test.
 */
#include "common/unnamed_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "unnamed-test-XXXXXX").string();
    // mkdtemp fills in the X's and returns the same buffer, which is copied into path before
    // pattern goes away.
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(path); }
};

// Written, read back from its start, and never visible as a file anywhere.
std::string round_trip(int fd) {
  const std::string text = "S    1    1    2    3    0    0    0  0.9  a\n";
  EXPECT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
  char back[64] = "";
  // pread takes its own offset, so the position left at the end by the write does not matter. The
  // text is 45 bytes, so the zero-filled 64-byte buffer still ends in a null.
  EXPECT_EQ(ssize_t(text.size()), pread(fd, back, sizeof back, 0));
  close(fd);
  return back;
}

TEST(UnnamedFile, FirstFolderThatTakesOneElseMemory) {
  ScratchFolder a, b;
  const std::string missing = a.path + "/no-such-folder";
  struct Case {
    std::vector<std::string> folders;
    std::string expected;  // folder used; empty: memory
  } cases[] = {
      {{a.path, b.path}, a.path},
      {{missing, b.path}, b.path},
      {{missing, b.path + "/file-not-folder"}, ""},
      {{}, ""},
  };
  // A regular file in the place of a folder makes the third case fail in both entries and end in
  // memory.
  std::fclose(std::fopen((b.path + "/file-not-folder").c_str(), "w"));
  for (const Case& c : cases) {
    UnnamedFile file = open_unnamed_file(c.folders, "TMP.TXT");
    ASSERT_GE(file.fd, 0);
    EXPECT_EQ(c.expected, file.folder);
    EXPECT_EQ("S    1    1    2    3    0    0    0  0.9  a\n", round_trip(file.fd));
    EXPECT_TRUE(fs::is_empty(a.path));
    // The one entry is file-not-folder, made above; a second would be a leftover name.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(b.path), fs::directory_iterator()));
  }
}

TEST(UnnamedFile, FolderListKeepsOrderAndDropsRepeats) {
  EXPECT_EQ((std::vector<std::string>{"bin", ".", "/tmp"}), folder_list({"bin", "", "."}, {"bin", "/tmp", "."}));
  EXPECT_EQ(".", folder_of("TMP.TXT"));
  EXPECT_EQ("/", folder_of("/TMP.TXT"));
  EXPECT_EQ("a/b", folder_of("a/b/TMP.TXT"));
}

TEST(UnnamedFile, TemporaryFoldersFollowTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string old = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ((std::vector<std::string>{"/var/tmp", "/tmp"}), temporary_folders());
  setenv("TMPDIR", "", 1);
  EXPECT_EQ((std::vector<std::string>{"/tmp"}), temporary_folders());
  if (saved) setenv("TMPDIR", old.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace common
