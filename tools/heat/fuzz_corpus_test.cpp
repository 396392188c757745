// The seed corpus of the range files' fuzz target, replayed in every build: each input ends as an
// emittance file and as a temperature file with every value and fourth power finite.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/heat/range_replay.h"
#include "toolsupport/TestFiles.h"

namespace caldris {
namespace {

TEST(FuzzCorpus, RangeFilesEndOnEveryInputWithFiniteValues) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/tools/heat/fuzz_corpus")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = tools::testing::ReadBytes(entry.path());
    ::testing::internal::CaptureStderr();  // the ERROR lines
    RangeReplayResult r = ReplayRangeFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(-1, r.status);
    EXPECT_EQ(nullptr, r.broken_promise);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace caldris
