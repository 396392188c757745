#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/core/corpus_replay.h"
#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/core/test_support.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::FILE* null_console() {
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}

// Every input the fuzzer found interesting still reads to a clean end or a
// fatal stop, and a reading that finished leaves a sound model.
TEST(FuzzCorpus, EveryInputEndsCleanlyWithASoundModel) {
  fs::path dir = fs::path(SOURCE_DIR) / "viewer/core/fuzz_corpus";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::vector<std::uint8_t> data = bytes_of(entry.path());
    ReplayResult r = replay_geometry(data.data(), data.size(), null_console());
    EXPECT_TRUE(r.status == -1 || r.status == EXIT_FATAL) << r.status;
    EXPECT_EQ(nullptr, r.broken_invariant);
    ++files;
  }
  EXPECT_GT(files, 0);
}

// The example geometries shipped for the demo read without any message.
TEST(ExampleGeometries, ReadWithoutErrors) {
  struct Case {
    const char* file;
    int form;
    int vertices, surfaces, total;
  } cases[] = {{"Glarion-room.vs", FORM_3D, 19, 4, 6},
               {"Glarion-shapes.vs", FORM_3A, 20, 4, 5},
               {"Glarion-section.vs", FORM_2D, 8, 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::uint8_t> data = bytes_of(fs::path(SOURCE_DIR) / "examples" / c.file);
    std::string text(data.begin(), data.end());
    auto out = testing::load(text);
    EXPECT_EQ(-1, out.status);
    EXPECT_EQ("", out.console);
    EXPECT_EQ(c.form, input_form);
    EXPECT_EQ(c.vertices, _nvrt);
    EXPECT_EQ(c.surfaces, _nsrf);
    EXPECT_EQ(c.total, _ntot);
    EXPECT_EQ(nullptr, model_invariant_failure());
    testing::reset_core();
  }
}

}  // namespace
}  // namespace viewer
