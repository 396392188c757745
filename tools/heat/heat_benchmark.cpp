// Speed of the net-flux sums and of the log's pairs behind the balance, both O(N^2):
// heat_benchmark --benchmark_filter='NetFluxes|WorstPairs'
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/heat/heat_balance.h"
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

// Every pair (i, j) reads F(i,j) and F(j,i): the column is the slow side.
void WorstPairsBench(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<float>> rows(n + 1, std::vector<float>(n + 1));
  std::vector<float*> F(n + 1);
  for (int i = 0; i <= n; ++i) {
    F[i] = rows[i].data();
    for (int j = 1; j <= n; ++j) F[i][j] = (1.0f + (i * 7 + j * 3) % 5 * 1e-3f) / n;
  }
  std::vector<float> TK(n + 1), T4(n + 1), area(n + 1, 1.0f);
  for (int i = 1; i <= n; ++i) TK[i] = 280.0f + i % 40;
  FourthPowers(n, TK.data(), T4.data());
  for (auto _ : state) {
    auto pairs = WorstPairs(n, area.data(), T4.data(), F.data(), 10);
    benchmark::DoNotOptimize(pairs.data());
  }
}
BENCHMARK(WorstPairsBench)->Name("WorstPairs")->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace caldris

BENCHMARK_MAIN();
