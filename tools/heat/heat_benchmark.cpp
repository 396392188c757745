// Speed of the net-flux sums, O(N^2): heat_benchmark --benchmark_filter=NetFluxes
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/heat/heat_table.h"

namespace caldris {
namespace {

void NetFluxesBench(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<float>> rows(n + 1, std::vector<float>(n + 1, 1.0f / n));
  std::vector<float*> F(n + 1);
  for (int i = 0; i <= n; ++i) F[i] = rows[i].data();
  std::vector<float> TK(n + 1), T4(n + 1), q(n + 1);
  for (int i = 1; i <= n; ++i) TK[i] = 280.0f + i % 40;
  for (auto _ : state) {
    FourthPowers(n, TK.data(), T4.data());
    NetFluxes(n, T4.data(), F.data(), q.data());
    benchmark::DoNotOptimize(q[n]);
  }
}
BENCHMARK(NetFluxesBench)->Name("NetFluxes")->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace caldris

BENCHMARK_MAIN();
