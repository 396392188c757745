// The viewer in a real window on a private X server: the same pixels as the
// headless pictures before and after drawing, and a normal end through the
// quit button (see display_xvfb_check.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

struct ScriptRun {
  int status;  // 77: cannot run here (no Xvfb or tools)
  std::string output;
};

// Runs a check script of this folder on the built viewer and a model of the
// examples, in a work folder of its own.
ScriptRun run_xvfb_check(const std::string& script, const std::string& model, const std::string& work_name) {
  const std::string work = testing::TempDir() + "/" + work_name + "_" + std::to_string(getpid());
  const std::string command = std::string("bash ") + SOURCE_DIR + "/viewer/scene/" + script + " " + PROG_Glarion +
                              " " + SOURCE_DIR + "/examples/" + model + " " + work + " 2>&1";
  std::string output;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return {-1, "cannot start " + command};
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
  const int s = pclose(p);
  return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, output};
}

TEST(WindowRun, DrawingEqualsTheHeadlessPictureUnderXvfb) {
  const ScriptRun run = run_xvfb_check("display_xvfb_check.sh", "Glarion-openroom.vs", "display_xvfb");
  if (run.status == 77) GTEST_SKIP() << run.output;
  EXPECT_EQ(0, run.status) << run.output;
}

// The same with the mouse: wheel, middle-button drag, a pick by click and
// an orbit by left-button drag (see explore_xvfb_check.sh).
TEST(WindowRun, MouseGivesTheHeadlessPictureUnderXvfb) {
  const ScriptRun run = run_xvfb_check("explore_xvfb_check.sh", "Glarion-room.vs", "explore_xvfb");
  if (run.status == 77) GTEST_SKIP() << run.output;
  EXPECT_EQ(0, run.status) << run.output;
}

}  // namespace
