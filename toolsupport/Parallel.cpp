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
  return std::clamp(rows / 64, 1, hardware);
}

void SetVFChunkBytes(std::size_t bytes) { chunk_bytes = bytes; }

std::size_t VFChunkBytes() { return chunk_bytes > 0 ? chunk_bytes : std::size_t{8} << 20; }

}  // namespace tools
