// Speed of the gray exchange (blocked and threaded against the plain form) and of the
// normalisation sweep against one plain pass over the lower triangle.
//   emittance_benchmark --benchmark_filter=Gray      the exchange at N = 500..4000
//   emittance_benchmark --make-vf N path             writes a binary VF enclosure of N surfaces
//   emittance_benchmark --stages path                wall time of each stage of a run on it, and
//                                                    what the disk alone takes to store the output
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/emittance/enclosure.h"
#include "tools/emittance/gray_exchange.h"
#include "tools/emittance/test_matrices.h"
#include "toolsupport/Heap.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/SaveVF.h"

namespace tolvane {
namespace {

template <class Exchange>
void RunExchange(benchmark::State& state, Exchange exchange) {
  const int n = static_cast<int>(state.range(0));
  const Enclosure start = RandomEnclosure(n, 7u, true);
  for (auto _ : state) {
    state.PauseTiming();
    Enclosure e(start);
    state.ResumeTiming();
    exchange(n, e);
    benchmark::DoNotOptimize(e.G[n][1]);
  }
}

void GrayPlain(benchmark::State& state) {
  RunExchange(state, [](int n, Enclosure& e) { GrayExchangePlain(n, e.emit.data(), e.area.data(), e.G); });
}
void GrayBlockedOneThread(benchmark::State& state) {
  RunExchange(state, [](int n, Enclosure& e) { GrayExchangeThreads(n, e.emit.data(), e.area.data(), e.G, 1); });
}
void GrayBlocked(benchmark::State& state) {
  state.counters["threads"] = ExchangeThreads(static_cast<int>(state.range(0)));
  RunExchange(state, [](int n, Enclosure& e) { GrayExchange(n, e.emit.data(), e.area.data(), e.G); });
}

// The thread count chosen for small N against its neighbours.
void GrayThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(1));
  RunExchange(state, [threads](int n, Enclosure& e) {
    GrayExchangeThreads(n, e.emit.data(), e.area.data(), e.G, threads);
  });
}

BENCHMARK(GrayPlain)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(GrayBlockedOneThread)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kSecond);
BENCHMARK(GrayBlocked)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kSecond);
BENCHMARK(GrayThreads)->ArgsProduct({{250, 500, 1000}, {1, 2, 3, 4, 6, 8, 12, 15}})->Unit(benchmark::kMillisecond);

// One plain pass over the lower triangle: every row summed in order.
void PlainPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Enclosure e = RandomEnclosure(n, 7u, true);
  for (auto _ : state) {
    double total = 0;
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      for (int k = 1; k <= i; ++k) sum += e.G[i][k];
      total += sum;
    }
    benchmark::DoNotOptimize(total);
  }
}

// The row sums in their prescribed order (stored row, then stored column), as the summaries use.
void RowSumsPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Enclosure e = RandomEnclosure(n, 7u, true);
  std::vector<double> sums(n + 1);
  for (auto _ : state) {
    std::fill(sums.begin(), sums.end(), 0.0);
    RowSums(n, e.G, sums.data());
    benchmark::DoNotOptimize(sums[n]);
  }
}

// The straightforward sweep: the stored column walked down the separately allocated rows.
void SweepPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Enclosure e = RandomEnclosure(n, 7u, true);
  for (auto _ : state) {
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      for (int k = 1; k <= i; ++k) sum += e.G[i][k];
      for (int j = i + 1; j <= n; ++j) sum += e.G[j][i];
      const double s = 1.0 / (sum / e.area[i]);
      for (int k = 1; k <= i; ++k) e.G[i][k] *= s;
      for (int j = i + 1; j <= n; ++j) e.G[j][i] *= s;
    }
    benchmark::DoNotOptimize(e.G[n][1]);
  }
}

// Normalize limited to range(1) sweeps per iteration (it reports reaching the limit as an ERROR,
// into no log); the difference between 11 and 1 sweeps, divided by 10, is the cost of a sweep.
void SweepNormalize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Enclosure e = RandomEnclosure(n, 7u, true);
  std::vector<float> unit(n + 1, 1.0f);
  for (auto _ : state) Normalize(n, unit.data(), e.area.data(), e.G, 0.0f, static_cast<int>(state.range(1)));
}

BENCHMARK(PlainPass)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(RowSumsPass)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(SweepPlain)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(SweepNormalize)->Args({4000, 1})->Args({4000, 11})->Unit(benchmark::kMillisecond);

// A closed enclosure: the random exchange areas normalised so that every row sums to its area.
int MakeVF(int n, const char* path) {
  Enclosure e = RandomEnclosure(n, 7u, true);
  std::vector<float> unit(n + 1, 1.0f), row(n + 1);
  Normalize(n, unit.data(), e.area.data(), e.G, 1e-9f, 100);
  tools::SaveVF(path, "BENCH", "ENCL", 1, 1, 0, n, e.area.data(), e.emit.data(), e.G, row.data());
  return 0;
}

// Seconds to write `bytes` bytes from memory into a new file at `path` and fsync it, 16 MiB a
// write: the part of SaveVF that no formatting speed can remove. The file is removed.
double DiskSeconds(const std::string& path, std::size_t bytes) {
  std::vector<char> block(16 << 20, '0');
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  for (std::size_t left = bytes; left > 0;) {
    const ssize_t done = write(fd, block.data(), std::min(left, block.size()));
    if (done <= 0) break;
    left -= static_cast<std::size_t>(done);
  }
  fsync(fd);
  close(fd);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::remove(path.c_str());
  return seconds;
}

// Wall time of each stage of a Tolvane run on the binary VF file at `path` (made by --make-vf).
int Stages(const char* path) {
  tools::ReturnLargeBlocks();  // as Tolvane does
  tools::VFHeader h;
  auto start = std::chrono::steady_clock::now();
  struct Lap {
    const char* stage;
    double seconds;
    long peak_kib;  // the process's peak resident size at the end of the stage
  };
  std::vector<Lap> times;
  auto lap = [&](const char* stage) {
    const auto now = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    times.push_back({stage, std::chrono::duration<double>(now - start).count(), usage.ru_maxrss});
    start = now;
  };
  tools::ReadVF(path, h, nullptr, nullptr, nullptr, nullptr, true, false);
  const int n = h.surface_count;
  Enclosure e(n, true);
  tools::ReadVF(path, h, e.area.data(), e.emit.data(), e.G, nullptr, false, false);
  lap("ReadVF");
  std::vector<float> unit(n + 1, 1.0f), row(n + 1);
  ErrorSummary("black", n, e.area.data(), unit.data(), e.G);
  lap("ErrorSummary (black)");
  Normalize(n, unit.data(), e.area.data(), e.G, 1e-7f, 30);
  lap("Normalize (black)");
  GrayExchange(n, e.emit.data(), e.area.data(), e.G);
  lap("GrayExchange");
  ErrorSummary("gray", n, e.area.data(), e.emit.data(), e.G);
  Normalize(n, e.emit.data(), e.area.data(), e.G, 1e-7f, 30);
  ErrorSummary("final", n, e.area.data(), e.emit.data(), e.G);
  lap("ErrorSummary x2 + Normalize (gray)");
  const std::string out = std::string(path) + ".gray";
  tools::SaveVF(out, h.title1, h.title2, h.format, h.enclosure, 1, n, e.area.data(), e.emit.data(), e.G, row.data());
  lap("SaveVF");
  struct stat written {};
  stat(out.c_str(), &written);
  std::remove(out.c_str());
  const double disk = DiskSeconds(out, static_cast<std::size_t>(written.st_size));
  double total = 0, exchange = 0;
  for (const auto& t : times) {
    total += t.seconds;
    if (std::strcmp(t.stage, "GrayExchange") == 0) exchange = t.seconds;
  }
  for (const auto& t : times)
    std::printf("%-36s %8.3f s %6.1f %%  peak %6.1f MiB\n", t.stage, t.seconds, 100 * t.seconds / total,
                t.peak_kib / 1024.0);
  std::printf("%-36s %8.3f s  (threads %d)\n", "total", total, ExchangeThreads(n));
  std::printf("%-36s %8.2f\n", "total / GrayExchange", total / exchange);
  std::printf("%-36s %8.3f s  (%lld bytes written and fsynced from memory)\n", "the disk alone, for the output", disk,
              static_cast<long long>(written.st_size));
  return 0;
}

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-vf") == 0) return tolvane::MakeVF(std::atoi(argv[2]), argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--stages") == 0) return tolvane::Stages(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
