// The viewer in a real window on a private X server: the same pixels as the
// headless pictures before and after drawing, and a normal end through the
// quit button (see display_xvfb_check.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(WindowRun, DrawingEqualsTheHeadlessPictureUnderXvfb) {
  const std::string work = testing::TempDir() + "/display_xvfb_" + std::to_string(getpid());
  const std::string command = std::string("bash ") + SOURCE_DIR +
                              "/viewer/scene/display_xvfb_check.sh " + PROG_Glarion + " " +
                              SOURCE_DIR + "/examples/Glarion-openroom.vs " + work + " 2>&1";
  std::string output;
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, p);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
  const int s = pclose(p);
  const int status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  if (status == 77) GTEST_SKIP() << output;
  EXPECT_EQ(0, status) << output;
}

// The same with the mouse: wheel, middle-button drag, a pick by click and
// an orbit by left-button drag (see inspect_xvfb_check.sh).
TEST(WindowRun, MouseGivesTheHeadlessPictureUnderXvfb) {
  const std::string work = testing::TempDir() + "/inspect_xvfb_" + std::to_string(getpid());
  const std::string command = std::string("bash ") + SOURCE_DIR +
                              "/viewer/scene/inspect_xvfb_check.sh " + PROG_Glarion + " " +
                              SOURCE_DIR + "/examples/Glarion-room.vs " + work + " 2>&1";
  std::string output;
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, p);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
  const int s = pclose(p);
  const int status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  if (status == 77) GTEST_SKIP() << output;
  EXPECT_EQ(0, status) << output;
}

}  // namespace
