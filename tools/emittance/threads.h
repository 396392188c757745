// Worker threads of the numeric core: how many for a problem of n surfaces, and running them.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace tolvane {

// One thread per 128 surfaces, at most one per processor of this machine: small problems do not
// pay for threads they cannot keep busy.
inline int WorkerThreads(int n) {
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(n / 128, 1, hardware);
}

// Runs work(t) for t = 0..threads-1, t = 0 on the calling thread, and waits for all.
template <class Work>
void RunThreads(int threads, Work&& work) {
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (auto& thread : pool) thread.join();
}

}  // namespace tolvane
