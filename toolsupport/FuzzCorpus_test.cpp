// The seed corpus of the VF reader's fuzz target, replayed in every build: each input ends with a
// FATAL message or a complete reading, and the reader keeps its promises on each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolsupport/TestFiles.h"
#include "toolsupport/VFReplay.h"

namespace tools {
namespace {

TEST(FuzzCorpus, VFReaderEndsOnEveryInputAndKeepsItsPromises) {
  int files = 0, read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/toolsupport/fuzz_corpus")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = testing::ReadBytes(entry.path());
    ::testing::internal::CaptureStderr();  // the FATAL lines
    VFReplayResult r = ReplayVF(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.status == -1 || r.status == 2) << r.status;
    EXPECT_EQ(nullptr, r.broken_promise);
    read += r.status == -1;
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(read, 0);  // some seeds are whole files, so the fuzzer starts from the body too
}

}  // namespace
}  // namespace tools
