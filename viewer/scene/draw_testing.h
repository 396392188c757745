// The console on the headless backend for the drawing tests, in a scratch
// folder of its own: the base windows and the graphics window of the drawing
// area open, exits turned into ProgramExit throws.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer::testing {

class HeadlessScreen : public ::testing::Test {
 protected:
  // prefix names the scratch folder, /tmp/PREFIX_XXXXXX.
  explicit HeadlessScreen(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    std::string tmpl = "/tmp/" + prefix_ + "_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    dir_ = tmpl;
    ASSERT_EQ(0, chdir(dir_.c_str()));
    std::vector<std::string> args{"--headless"};
    std::string error;
    ASSERT_TRUE(plat::parse_options(args, error)) << error;
    set_exit_sink(throwing_exit_sink);
    gr_alloc_layers();
    gr_startup();
    for (int a = AREA_PROMPT; a <= AREA_DRAW; ++a) gr_open_window(a, WIN_TEXT, 11, 10);
    gr_open_window(AREA_DRAW, WIN_GRAPHICS, 11, 10);
  }
  void TearDown() override {
    gr_shutdown(0);
    ASSERT_EQ(0, chdir("/"));
    std::system(("rm -rf " + dir_).c_str());
  }

  std::string prefix_;
  std::string dir_;
};

}  // namespace viewer::testing
