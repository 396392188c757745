/*
 * Chooses thread counts and chunk sizes for VF files and runs parallel steps on a standing team of
 * threads. Run publishes a step under the mutex, does index 0 itself and waits until running_
 * reaches 0. Each Serve thread sleeps until step_ differs from the last step it served, calls the
 * shared work unlocked and counts itself off.
 */
#include "toolsupport/Parallel.h"

#include <algorithm>

namespace tools {
namespace {

int chosen_threads = 0;
std::size_t chunk_bytes = 0;

}  // namespace

void SetVFThreads(int threads) { chosen_threads = std::max(0, threads); }

int VFThreads(int rows) {
  if (chosen_threads > 0) return chosen_threads;
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 128 rows give 2 threads; 63 rows give 0, raised to 1.
  return std::clamp(rows / 64, 1, hardware);
}

void SetVFChunkBytes(std::size_t bytes) { chunk_bytes = bytes; }

std::size_t VFChunkBytes() { return chunk_bytes > 0 ? chunk_bytes : std::size_t{8} << 20; }

WorkerTeam::WorkerTeam(int threads) {
  for (int t = 1; t < threads; ++t) threads_.emplace_back(&WorkerTeam::Serve, this, t);
}

WorkerTeam::~WorkerTeam() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  start_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerTeam::Run(int count, const std::function<void(int)>& work) {
  count = std::clamp(count, 1, size());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the address is kept, so work must live until the step's last thread is done.
    work_ = &work;
    count_ = count;
    running_ = count - 1;
    ++step_;
  }
  if (count > 1) start_.notify_all();
  work(0);
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return running_ == 0; });
}

void WorkerTeam::Serve(int t) {
  long seen = 0;
  for (;;) {
    const std::function<void(int)>* work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Threads with t >= count_ sleep through a narrow step; a later step_ still differs from
      // their old seen.
      start_.wait(lock, [&] { return ending_ || (step_ != seen && t < count_); });
      if (ending_) return;
      seen = step_;
      work = work_;
    }
    (*work)(t);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--running_ == 0) finished_.notify_one();
  }
}

}  // namespace tools
