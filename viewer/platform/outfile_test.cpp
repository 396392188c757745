/*
 * Runs write_output and resolve_output on a real file system: links, a writer that fails, a
 * missing folder, a pipe and devices. Each test works in a directory of its own, which the fixture
 * makes before it and removes after it, so that anything a write leaves behind can be counted.
 */
#include "viewer/platform/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

class OutputFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() /
           ("outfile_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // With ok false the writer fails after its text has already gone to the stream.
  static bool put(const std::string& p, const std::string& text, bool ok = true) {
    return write_output(p, [&](std::FILE* f) {
      std::fputs(text.c_str(), f);
      return ok;
    });
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(OutputFile, LinksWriteTheFileTheyNameAndAFailureKeepsTheOldOne) {
  std::ofstream(path("real.txt")) << "old";
  fs::create_symlink("real.txt", path("link.txt"));
  // A relative link target counts from the link's own directory, so later.txt appears in dir_.
  fs::create_symlink("later.txt", path("dangling.txt"));
  ASSERT_TRUE(put(path("link.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ("new", read(path("real.txt")));
  ASSERT_TRUE(put(path("dangling.txt"), "made"));
  EXPECT_TRUE(fs::is_symlink(path("dangling.txt")));
  EXPECT_EQ("made", read(path("later.txt")));

  EXPECT_FALSE(put(path("link.txt"), "half", false));
  EXPECT_EQ("new", read(path("real.txt")));
  // The four are real.txt, later.txt and the two links, which count as entries themselves.
  EXPECT_EQ(4u, entries());  // no temporary left behind
  EXPECT_FALSE(put(path("no/such/folder.txt"), "x"));
}

TEST_F(OutputFile, PipeIsWrittenInPlace) {
  ASSERT_EQ(0, mkfifo(path("pipe").c_str(), 0600));
  // The reader must be open first, and without blocking: opening either end of a pipe otherwise
  // waits for the other, and both ends are in this thread.
  const int reader = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(resolve_output(path("pipe")).direct);
  ASSERT_TRUE(put(path("pipe"), "through the pipe"));
  char buffer[64] = {};
  EXPECT_EQ(16, ::read(reader, buffer, sizeof buffer));
  EXPECT_STREQ("through the pipe", buffer);
  close(reader);
  struct stat st;
  // Had the write renamed a file over the pipe, this would find a regular file.
  ASSERT_EQ(0, lstat(path("pipe").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(resolve_output("/dev/stdout").direct);
  EXPECT_TRUE(resolve_output("/dev/null").direct);
  EXPECT_FALSE(resolve_output(path("plain.txt")).direct);
}

}  // namespace
}  // namespace plat
