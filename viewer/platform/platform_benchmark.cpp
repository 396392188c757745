// Costs of the platform calls a long drawing makes between surfaces, and of
// presenting, on the headless backend and on the window (a real X display
// when DISPLAY is set, else SDL's offscreen driver). Compare within one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "viewer/platform/platform.h"

namespace {

bool open_backend(bool headless) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::vector<std::string> args;
  if (headless) args = {"--headless"};
  std::string error;
  return plat::parse_options(args, error) && plat::open("platform_benchmark");
}

// One surface drawn (a changed span), then progress() and the key poll, as
// the display loops do; presenting is rate-limited inside.
void BM_PollBetweenSurfaces(benchmark::State& state) {
  if (!open_backend(state.range(0) == 0)) return state.SkipWithError("cannot open");
  std::uint8_t* f = plat::frame();
  int n = 0;
  for (auto _ : state) {
    ++n;
    std::memset(f + (n % 480) * plat::kScreenWidth, (n / 480) & 15, 200);
    plat::progress();
    benchmark::DoNotOptimize(plat::key_ready());
  }
  plat::close();
}
BENCHMARK(BM_PollBetweenSurfaces)->Arg(0)->Arg(1)->ArgName("window");

// Presenting a whole changed screen, and a cursor mark (8 x 16 pixels).
void BM_Present(benchmark::State& state) {
  if (!open_backend(false)) return state.SkipWithError("cannot open");
  std::uint8_t* f = plat::frame();
  const bool whole = state.range(0) == 1;
  int n = 0;
  for (auto _ : state) {
    ++n;
    if (whole)
      std::memset(f, n & 15, plat::kScreenWidth * plat::kScreenHeight);
    else
      for (int y = 0; y < 16; ++y) std::memset(f + (100 + y) * plat::kScreenWidth + 320, n & 15, 8);
    plat::present_now();
  }
  plat::close();
}
BENCHMARK(BM_Present)->Arg(0)->Arg(1)->ArgName("whole")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
