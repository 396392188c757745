// ReadVF on a text VF file of 2000 surfaces against the same reading done with a plain fscanf loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "toolsupport/Heap.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/SaveVF.h"

namespace {

// Gives N * N + 2 * N = 4,004,000 values to read per pass.
constexpr int N = 2000;

// The view-factor layout of one file.
struct Layout {
  Layout() : area(tools::AllocVector<float>(1, N, "area")), emit(tools::AllocVector<float>(1, N, "emit")),
             F(tools::AllocMatrix<float>(1, N, 1, N, "VF")) {}
  ~Layout() {
    tools::FreeMatrix(F);
    tools::FreeVector(emit);
    tools::FreeVector(area);
  }
  // Compares bits, not numbers, so 0.0 and -0.0 count as different. Vectors run from 1 to N, hence
  // the + 1 on every pointer.
  bool operator==(const Layout& other) const {
    bool same = std::memcmp(area + 1, other.area + 1, N * sizeof(float)) == 0 &&
                std::memcmp(emit + 1, other.emit + 1, N * sizeof(float)) == 0;
    for (int i = 1; same && i <= N; ++i) same = std::memcmp(F[i] + 1, other.F[i] + 1, N * sizeof(float)) == 0;
    return same;
  }
  float* area;
  float* emit;
  float** F;
};

// The file's name outlives every static object, so the exit handler can still remove it.
char text_file_name[64];

// A text VF file written by SaveVF from random exchange areas.
const std::string& TextFile() {
  // The static's initializer runs once, on the first call; later calls only return the path.
  static const std::string path = [] {
    std::string name = "/tmp/readvf-benchmark-" + std::to_string(getpid()) + ".vf";
    // The fixed seed gives the same areas, emittances and factors on every run.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    float* area = tools::AllocVector<float>(1, N, "area");
    float* emit = tools::AllocVector<float>(1, N, "emit");
    float* row = tools::AllocVector<float>(1, N, "vtmp");
    double** G = tools::AllocMatrix<double>(1, N, 1, N, "AF");
    for (int i = 1; i <= N; ++i) {
      area[i] = static_cast<float>(0.01 + 10.0 * unit(random));
      emit[i] = static_cast<float>(unit(random));
      // Only j <= i is filled, the triangle that exchange areas keep. Divided by area[i], an entry
      // is below 2 / N = 0.001 and averages about 0.0005.
      for (int j = 1; j <= i; ++j) G[i][j] = area[i] * unit(random) * 2.0 / N;
    }
    tools::SaveVF(name, "BENCH", "TEXT", 0, 1, 0, N, area, emit, G, row);
    tools::FreeMatrix(G);
    tools::FreeVector(row);
    tools::FreeVector(emit);
    tools::FreeVector(area);
    std::snprintf(text_file_name, sizeof text_file_name, "%s", name.c_str());
    // An atexit handler takes no arguments and this lambda captures nothing, so the name reaches
    // it through the global array, filled just before.
    std::atexit([] { std::remove(text_file_name); });
    return name;
  }();
  return path;
}

// The baseline: the header line, then every value with fscanf("%f").
void ReadPlain(const std::string& path, Layout& vf) {
  FILE* in = std::fopen(path.c_str(), "r");
  char line[35];
  // Takes at most 34 characters: the header line must end within them, or the first fscanf would
  // start inside it.
  if (!std::fgets(line, sizeof line, in)) std::abort();
  bool ok = true;
  // &= lets the loops run on after a failed read; the one check of ok comes after the file is
  // closed.
  for (int j = 1; j <= N; ++j) ok &= std::fscanf(in, "%f", &vf.area[j]) == 1;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) ok &= std::fscanf(in, "%f", &vf.F[i][j]) == 1;
  for (int j = 1; j <= N; ++j) ok &= std::fscanf(in, "%f", &vf.emit[j]) == 1;
  std::fclose(in);
  if (!ok) std::abort();
}

void ReadFast(const std::string& path, Layout& vf) {
  tools::VFHeader header;
  // The header-only call must come first: it fills the format and surface count by which the
  // second call reads the body. It leaves the vectors unused, so they may be null.
  tools::ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, true);
  tools::ReadVF(path, header, vf.area, vf.emit, nullptr, vf.F, false, true);
}

void BM_ReadText_PlainFscanf(benchmark::State& state) {
  Layout vf;
  for (auto _ : state) {
    ReadPlain(TextFile(), vf);
    benchmark::DoNotOptimize(vf.F[N][N]);
  }
}

void BM_ReadText_ReadVF(benchmark::State& state) {
  Layout fast, plain;
  // The reference values are read before the timed loop and compared after it, so neither adds to
  // ReadVF's time.
  ReadPlain(TextFile(), plain);
  for (auto _ : state) {
    ReadFast(TextFile(), fast);
    benchmark::DoNotOptimize(fast.F[N][N]);
  }
  if (!(fast == plain)) state.SkipWithError("ReadVF values differ from fscanf's");
}

// Three iterations are fixed for both benchmarks, instead of a count the library would pick from
// the running time.
BENCHMARK(BM_ReadText_PlainFscanf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadText_ReadVF)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
