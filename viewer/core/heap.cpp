/*
 * Serves zero-filled memory in layers: calloc behind alloc_named at the bottom, index-shifted
 * vectors and matrices above it, and a chain of pool blocks for small requests. Each layer draws
 * its memory through alloc_named, so the test countdown and the exhausted-heap message reach them
 * all. Code after a fatal error_msg relies on that call not returning. No bounds are stored with a
 * vector or matrix, so it must be freed with the ones it was allocated with.
 */
#include "viewer/core/heap.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewer/core/misc.h"

namespace viewer {

namespace {

// Allocations still to succeed before the forced failure; negative means the hook is off.
int fail_countdown = -1;

// True when the test hook says this allocation must fail.
bool forced_failure() {
  if (fail_countdown < 0) return false;
  if (fail_countdown == 0) {
    // Disarmed as it fires, so one allocation fails and later ones work again.
    fail_countdown = -1;
    return true;
  }
  --fail_countdown;
  return false;
}

// Moves a block pointer by whole elements without forming an out-of-range
// pointer in between: the caller addresses elements lo..hi through it.
void* shift(void* p, long elements, std::size_t elsize) {
  auto address = reinterpret_cast<std::uintptr_t>(p);
  // Unsigned arithmetic wraps, so a negative count still moves back: -2 elements of 8 bytes
  // subtract 16.
  address += static_cast<std::uintptr_t>(elements) * elsize;
  return reinterpret_cast<void*>(address);
}

// Both bounds count: -2..3 with 8-byte elements is 6 * 8 = 48 bytes.
std::size_t vector_bytes(long lo, long hi, std::size_t elsize) {
  return static_cast<std::size_t>(hi - lo + 1) * elsize;
}

// Must run before vector_bytes: bounds 1..-1 give a count of -1, which the cast would turn into a
// huge size.
void check_range(long lo, long hi, std::string_view name) {
  if (hi < lo) error_msg(MSG_FATAL, "heap", __LINE__, "Max index < min index: ", name, "");
}

std::uint16_t data_start() { return static_cast<std::uint16_t>(POOL_HEADER); }

// Links backward only; the caller sets prev->next.
PoolBlock* new_block(std::uint16_t size, PoolBlock* prev, std::string_view name) {
  auto* block = static_cast<PoolBlock*>(alloc_named(size, name));
  block->size = size;
  block->used = data_start();
  block->prev = prev;
  block->next = nullptr;
  return block;
}

}  // namespace

void heap_fail_after(int count) { fail_countdown = count; }

void* alloc_named(std::size_t size, std::string_view name) {
  if (size == 0) error_msg(MSG_FATAL, "heap", __LINE__, name, " too small to allocate", "");
  void* p = forced_failure() ? nullptr : std::calloc(1, size);
  if (p == nullptr) {
    // The size goes to a separate log only, so the console shows just the message.
    if (log_file != nullptr && log_file != stdout)
      std::fprintf(log_file, "Attempting to allocate %zu bytes\n", size);
    error_msg(MSG_FATAL, "heap", __LINE__, "Insufficient memory to allocate: ", name, "");
  }
  return p;
}

void* free_named(void* p, std::size_t, std::string_view) {
  std::free(p);
  return nullptr;
}

void* vector_alloc(long lo, long hi, std::size_t elsize, std::string_view name) {
  check_range(lo, hi, name);
  void* block = alloc_named(vector_bytes(lo, hi, elsize), name);
  // With lo = 1 the result lies one element before the block, so index 1 is the block's first
  // element.
  return shift(block, -lo, elsize);
}

void vector_free(void* v, long lo, long hi, std::size_t elsize, std::string_view name) {
  if (v == nullptr) return;
  // Undoes the shift, because free accepts only the address calloc returned.
  free_named(shift(v, lo, elsize), vector_bytes(lo, hi, elsize), name);
}

void** matrix_alloc(long rlo, long rhi, long clo, long chi, std::size_t elsize,
                    std::string_view name) {
  check_range(clo, chi, name);
  auto** rows = static_cast<void**>(vector_alloc(rlo, rhi, sizeof(void*), name));
  for (long i = rlo; i <= rhi; ++i) rows[i] = vector_alloc(clo, chi, elsize, name);
  return rows;
}

void matrix_free(void** m, long rlo, long rhi, long clo, long chi, std::size_t elsize,
                 std::string_view name) {
  if (m == nullptr) return;
  // Rows go first, since the table freed after them holds their addresses.
  for (long i = rlo; i <= rhi; ++i) vector_free(m[i], clo, chi, elsize, name);
  vector_free(static_cast<void*>(m), rlo, rhi, sizeof(void*), name);
}

PoolBlock* pool_create(std::size_t size, std::string_view name) {
  // Block sizes and offsets are 16-bit, hence the upper limit; the lower one leaves room for one
  // 4-byte unit.
  if (size < POOL_HEADER + 4 || size > 65535)
    error_msg(MSG_FATAL, "heap", __LINE__, "Invalid pool block size for ", name, ": ",
              int_text(static_cast<long>(size)), "");
  return new_block(static_cast<std::uint16_t>(size), nullptr, name);
}

void* pool_alloc(PoolBlock*& cursor, std::size_t n, std::string_view name) {
  // 5 becomes 8, while 8 stays 8.
  std::size_t rounded = (n + 3) & ~static_cast<std::size_t>(3);
  // Lets the loop below end: whatever passes here fits an empty block.
  if (rounded > cursor->size - POOL_HEADER)
    error_msg(MSG_FATAL, "heap", __LINE__, "Requested size larger than block ",
              int_text(static_cast<long>(rounded)), "");
  // The unused tail of a block passed over stays idle until the pool is reset.
  while (static_cast<std::size_t>(cursor->size - cursor->used) < rounded) {
    if (cursor->next == nullptr) cursor->next = new_block(cursor->size, cursor, name);
    cursor = cursor->next;
  }
  void* p = reinterpret_cast<char*>(cursor) + cursor->used;
  cursor->used = static_cast<std::uint16_t>(cursor->used + rounded);
  return p;
}

// Follows prev only, so blocks after the given one keep their contents; pass the last block in use
// to empty the pool.
PoolBlock* pool_reset(PoolBlock* block) {
  PoolBlock* first = block;
  for (PoolBlock* b = block; b != nullptr; b = b->prev) {
    std::memset(reinterpret_cast<char*>(b) + POOL_HEADER, 0, b->size - POOL_HEADER);
    b->used = data_start();
    first = b;
  }
  return first;
}

PoolBlock* pool_free(PoolBlock* block, std::string_view name) {
  if (block == nullptr) return nullptr;
  // Called here to find the first block, from which next reaches the whole chain, later blocks
  // included.
  PoolBlock* b = pool_reset(block);
  while (b != nullptr) {
    // Read before the block that holds it is released.
    PoolBlock* next = b->next;
    free_named(b, b->size, name);
    b = next;
  }
  return nullptr;
}

namespace {

// Memory the system reports as available to new allocations.
long free_memory() {
  long bytes = 0;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %ld kB", &kib) == 1) bytes = kib * 1024;
    std::fclose(f);
  }
  // No MemAvailable figure was found, so free RAM, counted in units of mem_unit bytes, stands in.
  if (bytes == 0) {
    struct sysinfo info {};
    if (sysinfo(&info) == 0) bytes = static_cast<long>(info.freeram) * info.mem_unit;
  }
  return bytes;
}

// Stack limit less the depth from the stack's top to the caller.
long stack_left(const void* here) {
  std::uintptr_t top = 0;
  if (std::FILE* f = std::fopen("/proc/self/maps", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::strstr(line, "[stack]") == nullptr) continue;
      unsigned long lo = 0, hi = 0;
      // The stack grows downward, so the mapping's high end is its top.
      if (std::sscanf(line, "%lx-%lx", &lo, &hi) == 2) top = hi;
    }
    std::fclose(f);
  }
  rlimit limit{};
  // 8 MiB, kept when the limit is unlimited or cannot be read.
  long max = 8L << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    max = static_cast<long>(limit.rlim_cur);
  auto at = reinterpret_cast<std::uintptr_t>(here);
  // Without a usable top the depth is unknown, and the whole limit is reported.
  if (top == 0 || at > top) return max;
  long used = static_cast<long>(top - at);
  return used < max ? max - used : 0;
}

}  // namespace

char* memory_report(char* buf) {
  // The text has 62 fixed characters, so even two 19-digit figures make only 100 and fit the
  // buffer.
  std::snprintf(buf, MEMORY_REPORT_SIZE,
                "Largest unallocated block:  %ld bytes\nUnallocated stack:  %ld bytes\n",
                free_memory(), stack_left(__builtin_frame_address(0)));
  return buf;
}

}  // namespace viewer
