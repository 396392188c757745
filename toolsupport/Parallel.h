// Worker threads of the VF reader and writer: how many, and running them.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace tools {

// Threads for reading and writing VF files: 0 (the default) picks VFThreads' own count; any other
// value is used as it is (at least 1). The files do not depend on it.
void SetVFThreads(int threads);

// The threads to use for a VF file of `rows` rows: one per 64 rows, at most one per processor,
// unless SetVFThreads gave a count.
int VFThreads(int rows);

// Test mode: the text reader takes the file in chunks of this many bytes (0: the usual 8 MiB).
void SetVFChunkBytes(std::size_t bytes);
std::size_t VFChunkBytes();

// Runs work(t) for t = 0..threads-1, t = 0 on the calling thread, and waits for all.
template <class Work>
void RunParallel(int threads, Work&& work) {
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (auto& thread : pool) thread.join();
}

}  // namespace tools
