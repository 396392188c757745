// Quorrel's conversion of a binary VF file of 4000 surfaces against a plain fread/fprintf loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bin2txt/Convert.h"
#include "toolsupport/VFFile.h"

namespace {

// Gives an input of 32 + 4 * 4000 * 4002 = 64,032,032 bytes.
constexpr int N = 4000;

// The process id keeps the files of benchmarks running at the same time apart.
std::string TempName(const char* what) { return "/tmp/quorrel-benchmark-" + std::to_string(getpid()) + what; }

// Removes the benchmark's files at exit (names rebuilt from the process id, no static strings).
void RemoveFiles() {
  for (const char* what : {".bin", ".plain", ".fast"}) std::remove(TempName(what).c_str());
}

// A binary VF file of random areas, view factors and emittances.
const std::string& BinaryFile() {
  // The static's initializer runs once, so the first call writes the file and later calls only
  // return its path.
  static const std::string path = [] {
    std::string name = TempName(".bin");
    FILE* out = std::fopen(name.c_str(), "wb");
    std::string record;
    tools::FormatVFHeader({"BENCH", "BINARY", 1, 1, 0, N}, record);
    // The record is padded to 30 characters; with "\r\n" the header takes 32 bytes, where the
    // values must begin.
    std::fputs((record + "\r\n").c_str(), out);
    // The fixed seed gives the same values in each run, which keeps timings comparable.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> row(N);
    for (int block = 0; block < N + 2; ++block) {
      // Block 0 holds areas from 0.01 to about 10, blocks 1 to N view factors below 2 / N =
      // 0.0005, so that a row sums to about 1, and block N + 1 emittances below 1.
      for (float& value : row) value = block == 0 ? 0.01f + 10.0f * unit(random) : unit(random) * (block <= N ? 2.0f / N : 1.0f);
      tools::WriteFloatsLE(out, row.data(), N);
    }
    std::fclose(out);
    std::atexit(RemoveFiles);
    return name;
  }();
  return path;
}

// The baseline: fgets the header, sscanf it, then fread each block and fprintf each value.
void ConvertPlain(const std::string& in_path, const std::string& out_path) {
  FILE* in = std::fopen(in_path.c_str(), "rb");
  FILE* out = std::fopen(out_path.c_str(), "w");
  char line[35], t1[16], t2[8];
  int format, enclosure, emitted, n;
  if (!std::fgets(line, sizeof line, in) ||
      std::sscanf(line, "%15s %7s %d %d %d %d", t1, t2, &format, &enclosure, &emitted, &n) != 6)
    std::abort();
  char header[64];
  // The format field is written as 0, since the output is the text form; the other fields are
  // carried over.
  std::snprintf(header, sizeof header, "%s %s %d %d %d %d", t1, t2, 0, enclosure, emitted, n);
  std::fprintf(out, "%-30s\n", header);
  std::vector<float> row(n);
  for (int block = 0; block < n + 2; ++block) {
    if (std::fread(row.data(), sizeof(float), n, in) != static_cast<std::size_t>(n)) std::abort();
    // Formats are chosen once per block; the first value has no leading space, so lines neither
    // start nor end with one.
    const char* first = block == 0 ? "%g" : block <= n ? "%.6f" : "%.3f";
    const char* rest = block == 0 ? " %g" : block <= n ? " %.6f" : " %.3f";
    for (int j = 0; j < n; ++j) std::fprintf(out, j == 0 ? first : rest, static_cast<double>(row[j]));
    std::fprintf(out, "\n");
  }
  std::fclose(out);
  std::fclose(in);
}

// Opens and closes its files as ConvertPlain does, so the timings differ by the conversion itself;
// a failed conversion aborts instead of being timed.
void ConvertFast(const std::string& in_path, const std::string& out_path) {
  FILE* in = std::fopen(in_path.c_str(), "rb");
  FILE* out = std::fopen(out_path.c_str(), "w");
  std::string problem;
  if (tools::ConvertBinaryToText(in, out, problem, in_path) != tools::ConvertResult::Done) std::abort();
  std::fclose(out);
  std::fclose(in);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_Convert_PlainFprintf(benchmark::State& state) {
  for (auto _ : state) ConvertPlain(BinaryFile(), TempName(".plain"));
}

void BM_Convert_Quorrel(benchmark::State& state) {
  for (auto _ : state) ConvertFast(BinaryFile(), TempName(".fast"));
  // Written again outside the timed loop, so the comparison also works when a filter leaves out
  // the baseline benchmark.
  ConvertPlain(BinaryFile(), TempName(".plain"));
  if (Bytes(TempName(".plain")) != Bytes(TempName(".fast"))) state.SkipWithError("output differs from fprintf's");
}

// The check that every value is finite, alone, over as many blocks as the conversion checks: its
// share of BM_Convert_Quorrel.
void BM_Convert_FiniteCheckOnly(benchmark::State& state) {
  std::mt19937 random(2);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> row(N);
  // All values are finite, so each check has to scan the whole row.
  for (float& value : row) value = unit(random);
  for (auto _ : state) {
    std::size_t found = 0;
    for (int block = 0; block < N + 2; ++block) {
      // Makes the compiler assume the row may have changed; otherwise it could check once and
      // reuse the answer for the other blocks.
      benchmark::DoNotOptimize(row.data());
      found += tools::FirstNonFinite(row.data(), row.size());
    }
    benchmark::DoNotOptimize(found);
  }
}

// Two iterations are fixed for the conversions, each of which handles the full 64 MB input; the
// short check below leaves the count to the library.
BENCHMARK(BM_Convert_PlainFprintf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Convert_Quorrel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Convert_FiniteCheckOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
