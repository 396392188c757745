#include "toolsupport/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tools {
namespace {

// Steps of every width up to the team's size and back, many times: each index of a step runs
// once, on a thread of its own, and the step is over when Run returns.
TEST(WorkerTeam, EachStepRunsEveryIndexOnceBeforeRunReturns) {
  WorkerTeam team(6);
  ASSERT_EQ(6, team.size());
  std::vector<std::atomic<int>> calls(6);
  for (int step = 0; step < 3000; ++step) {
    const int count = 1 + step % 9;  // 7..9 are more than the team: clamped to 6
    for (auto& c : calls) c = 0;
    team.Run(count, [&](int t) { ++calls[t]; });
    for (int t = 0; t < 6; ++t) ASSERT_EQ(t < std::min(count, 6) ? 1 : 0, calls[t].load()) << step << " " << t;
  }
}

}  // namespace
}  // namespace tools
