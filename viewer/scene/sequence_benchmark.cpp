// The display sequence of generated scenes that are not all front-facing:
// the ordering with its box sweep and constraint lists against the
// straightforward all-pairs ordering with its m x m matrix.
//   scene_benchmark --benchmark_filter=Sweep    (m = 1,000 to 100,000)
// The counter "MB" is the memory the first ordering of a size added to the
// process (its peak resident size, counted afresh from the start of the
// ordering, less the resident size then); one size a process:
//   scene_benchmark --benchmark_filter='Sweep/20000$'
// The front-side classification through the tree of vertex boxes against
// every surface tested against every vertex, alone and followed by the
// first sequence (what a drawing of the field costs before its pixels):
//   scene_benchmark --benchmark_filter='Classify|Field'   (24,000 and 30,000 surfaces)
// The pairwise stage where every pair is ordered, with its peak memory:
//   scene_benchmark --benchmark_filter=Stack/8000
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "viewer/scene/scene_fixtures.h"
#include "viewer/scene/sequence.h"
#include "viewer/scene/sequence_reference.h"

namespace viewer {
namespace {

struct Prepared {
  testing::Scene scene;
  std::vector<Vec3> xyzt;
  std::vector<std::int32_t> seq;
};

// A grid of boxes with about `surfaces` faces.
testing::Scene field(int surfaces) {
  int side = 1;
  while (6 * side * side < surfaces) ++side;
  return testing::box_grid(side, (surfaces / 6 + side - 1) / side);
}

// xyzt of the installed, classified scene for the default view point.
void transform_for_default_view(std::vector<Vec3>& xyzt) {
  ViewMatrix M{};
  reset_view_state();
  set_view(DEFAULT_VIEW_POINT, M);
  xyzt.resize(_nvrt + 1);
  transform_vertices(_nvrt, M, XYZ, xyzt.data(), scene_frame);
}

// The field of about `surfaces` faces, classified and transformed for the
// default view point once.
Prepared& prepared(int surfaces) {
  static std::map<int, Prepared> cache;
  auto [it, fresh] = cache.try_emplace(surfaces);
  Prepared& p = it->second;
  if (fresh) {
    p.scene = field(surfaces);
    p.scene.install();
    classify_front_sides(SRF3, XYZ);
    transform_for_default_view(p.xyzt);
    p.seq.resize(_ntot + 2);
  }
  p.scene.install();
  return p;
}

// The first sequence computed for a scene size; every later ordering of the
// same scene, by either method, must give it again.
void check_same(benchmark::State& state, const std::vector<std::int32_t>& seq) {
  static std::map<int, std::vector<std::int32_t>> first;
  auto [it, fresh] = first.try_emplace(static_cast<int>(state.range(0)), seq);
  if (!fresh && it->second != seq) state.SkipWithError("sequence differs from the other method");
}

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in MB.
double status_mb(const char* key) {
  double kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
    std::fclose(f);
  }
  return kb / 1e3;
}

// Starts the peak resident size afresh at the present size, after giving
// the memory freed so far back to the system (so that what the set-up left
// free does not hide what the ordering takes).
void reset_peak() {
  malloc_trim(0);
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

template <void (*Order)(SurfaceRecord3D*, const Vec3*, std::int32_t*)>
void run(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  reset_peak();
  const double before = status_mb("VmRSS");
  Order(SRF3, p.xyzt.data(), p.seq.data());
  state.counters["MB"] = status_mb("VmHWM") - before;
  for (auto _ : state) {
    Order(SRF3, p.xyzt.data(), p.seq.data());
    benchmark::DoNotOptimize(p.seq.data());
  }
  check_same(state, p.seq);
  state.counters["surfaces"] = _ntot;
}

void Sweep(benchmark::State& state) { run<order_surfaces>(state); }
void AllPairs(benchmark::State& state) { run<testing::reference_order_surfaces>(state); }

BENCHMARK(Sweep)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(AllPairs)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
// Once only: about a second and 100 MB of constraint matrix.
BENCHMARK(AllPairs)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void Classify(benchmark::State& state) {
  testing::Scene scene = field(static_cast<int>(state.range(0)));
  scene.install();
  for (auto _ : state) classify_front_sides(SRF3, XYZ);
  state.counters["surfaces"] = _ntot;
}

void ClassifyAllPairs(benchmark::State& state) {
  testing::Scene scene = field(static_cast<int>(state.range(0)));
  scene.install();
  classify_front_sides(SRF3, XYZ);  // measures the scene frame
  for (auto _ : state) benchmark::DoNotOptimize(testing::reference_front_sides(SRF3, XYZ));
  state.counters["surfaces"] = _ntot;
}

// Classification, then the sequence for the default view point.
template <bool kTree>
void Field(benchmark::State& state) {
  testing::Scene scene = field(static_cast<int>(state.range(0)));
  std::vector<Vec3> xyzt;
  std::vector<std::int32_t> seq;
  for (auto _ : state) {
    scene.install();
    classify_front_sides(SRF3, XYZ);
    if (!kTree) {
      const std::vector<int> flags = testing::reference_front_sides(SRF3, XYZ);
      for (int i = 1; i <= _ntot; ++i) SRF3[i].allfront = flags[i];
    }
    transform_for_default_view(xyzt);
    seq.assign(_ntot + 2, 0);
    order_surfaces(SRF3, xyzt.data(), seq.data());
    benchmark::DoNotOptimize(seq.data());
  }
  state.counters["surfaces"] = _ntot;
}
void FieldTree(benchmark::State& state) { Field<true>(state); }
void FieldAllPairs(benchmark::State& state) { Field<false>(state); }

// The sequence of a stack of plates that all overlap: every pair ordered.
// peak_MiB is the process's peak resident size afterwards (run it alone:
// --benchmark_filter=Stack/8000).
void Stack(benchmark::State& state) {
  testing::Scene scene = testing::plate_stack(static_cast<int>(state.range(0)));
  scene.install();
  classify_front_sides(SRF3, XYZ);
  std::vector<Vec3> xyzt;
  transform_for_default_view(xyzt);
  std::vector<std::int32_t> seq(_ntot + 2);
  for (auto _ : state) {
    order_surfaces(SRF3, xyzt.data(), seq.data());
    benchmark::DoNotOptimize(seq.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
  state.counters["surfaces"] = _ntot;
}

BENCHMARK(Stack)->Arg(2000)->Arg(8000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Classify)->Arg(24000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassifyAllPairs)->Arg(24000)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FieldTree)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(FieldAllPairs)->Arg(24000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace viewer

BENCHMARK_MAIN();
