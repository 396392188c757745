// The seed corpus of the key scripts' fuzz target, replayed in every build: each script is
// refused with a one-line reason or parses into steps the headless backend can carry out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "viewer/platform/keyscript_replay.h"

namespace plat {
namespace {

TEST(FuzzCorpus, KeyScriptsParseIntoSoundStepsOrAreRefused) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/viewer/platform/fuzz_corpus")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(nullptr, key_script_problem(text.str()));
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace plat
