// Worker threads of the VF reader and writer: how many, and running them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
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

// Threads kept for many short parallel steps (a chunk of a file at a time), so that each step
// does not pay for starting them: Run(count, work) calls work(t) for t = 0..count-1 (count at
// most the team's size), t = 0 on the calling thread, and returns when all are done. The
// threads wait between steps and end with the team.
class WorkerTeam {
 public:
  explicit WorkerTeam(int threads);
  ~WorkerTeam();
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  int size() const { return static_cast<int>(threads_.size()) + 1; }
  void Run(int count, const std::function<void(int)>& work);

 private:
  void Serve(int t);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, finished_;
  const std::function<void(int)>* work_ = nullptr;
  int count_ = 0;
  long step_ = 0;     // steps begun
  int running_ = 0;   // threads still in the current step
  bool ending_ = false;
};

}  // namespace tools
