// Worker threads of the numeric core: how many for a problem of n surfaces (they run through
// tools::RunParallel).
#pragma once

#include <algorithm>
#include <thread>

namespace tolvane {

// One thread per 128 surfaces, at most one per processor of this machine: small problems do not
// pay for threads they cannot keep busy.
inline int WorkerThreads(int n) {
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(n / 128, 1, hardware);
}

}  // namespace tolvane
