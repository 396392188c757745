// Cost of a whole Fendrel run on generated files of panels, every tenth one warped. The run should
// grow linearly with the file: compare the times of the sizes within one run. The warnings of the
// runs go to the null device.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/fixer/fendrel.h"
#include "tools/fixer/sample_geometry.h"

namespace {

// A folder for the runs' files, removed with them when the benchmark ends.
struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/fendrel-bench-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Scratch() {
    std::error_code ignored;
    if (path != "/tmp") std::filesystem::remove_all(path, ignored);
  }
};

std::string ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void BM_Fendrel(benchmark::State& state) {
  int surfaces = int(state.range(0));
  std::string n = std::to_string(state.range(1));
  std::string sample = fendrel_test::SampleGeometry(surfaces, 10);
  std::string program = ScratchFolder() + "/Fendrel", data = ScratchFolder() + "/panels.dat";
  static FILE* quiet = std::freopen("/dev/null", "w", stderr);
  if (!quiet) state.SkipWithError("no null device");
  for (auto _ : state) {
    state.PauseTiming();
    WriteText(data, sample);
    state.ResumeTiming();
    char* argv[] = {program.data(), data.data(), n.data(), nullptr};
    if (fendrel::RunFendrel(3, argv) != 0) state.SkipWithError("Fendrel failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.size()));
}
BENCHMARK(BM_Fendrel)
    ->ArgsProduct({{10000, 100000}, {2, 4}})
    ->ArgNames({"surfaces", "N"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
