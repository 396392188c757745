// Reading time of generated 3-D vertex-form files: the pre-scan, the
// allocation of XYZ and SRF3 and the reading pass, as the driver runs them.
// Sizes up to 32767 surfaces are valid files; beyond that the 16-bit
// surface numbers of the format are refused, so the larger file is read
// with one "Bad integer" and one sequence error per surface past 32767
// (messages go to /dev/null).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "viewer/core/geometry.h"
#include "viewer/core/glarion.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

constexpr int GRID = 101;  // 101 x 101 vertices, 10,000 cells in the plane z = 0

std::string generate(int surfaces) {
  std::string path = "/tmp/glarion_bench_" + std::to_string(surfaces) + ".vs";
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "T generated grid of %d surfaces\nF 3\n", surfaces);
  for (int j = 0; j < GRID; ++j)
    for (int i = 0; i < GRID; ++i) std::fprintf(f, "V %d %d %d 0\n", j * GRID + i + 1, i, j);
  for (int s = 1; s <= surfaces; ++s) {
    int cell = (s - 1) % ((GRID - 1) * (GRID - 1));
    int v = cell / (GRID - 1) * GRID + cell % (GRID - 1) + 1;
    if (s % 4 == 0)
      std::fprintf(f, "S %d %d %d %d 0 0 0 0.9 tri%d\n", s, v, v + 1, v + GRID + 1, s);
    else
      std::fprintf(f, "S %d %d %d %d %d 0 0 0.9 quad%d\n", s, v, v + 1, v + GRID + 1, v + GRID, s);
  }
  std::fputs("E\n", f);
  std::fclose(f);
  return path;
}

void read_file(const std::string& path) {
  input_file = std::fopen(path.c_str(), "r");
  try {
    prescan_input();
    allocate_and_read();
  } catch (const ProgramExit&) {
    // the file past 32767 surfaces ends with "Fix errors in input data"
  }
  free_geometry();
  std::fclose(input_file);
  error_count = 0;
}

void BM_ReadGeometry(benchmark::State& state) {
  std::string path = generate(static_cast<int>(state.range(0)));
  console_out = std::fopen("/dev/null", "w");
  set_exit_sink(throwing_exit_sink);
  for (auto _ : state) read_file(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::fclose(console_out);
  console_out = stdout;
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadGeometry)->Arg(10000)->Arg(32767)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace viewer

BENCHMARK_MAIN();
