// End-to-end checks of the window backend through the key-echo program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome run(const std::string& command) {
  Outcome r;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
  const int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// The real window on a private X server, keys typed with xdotool, compared
// with the headless backend's picture pixel for pixel (see xvfb_check.sh).
TEST(Window, EqualsHeadlessPictureUnderXvfb) {
  const std::string work = testing::TempDir() + "/plat_xvfb_" + std::to_string(getpid());
  const Outcome r = run(std::string("bash ") + XVFB_CHECK " " +
                    PROG_platform_keyecho + " " + work);
  if (r.status == 77) GTEST_SKIP() << r.output;
  EXPECT_EQ(0, r.status) << r.output;
}

// With neither X11 nor Wayland the window cannot open, and the program says so.
TEST(Window, NoDisplayFailsToOpen) {
  const Outcome r = run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                    PROG_platform_keyecho);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("no display\n", r.output);
}

}  // namespace
