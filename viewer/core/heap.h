// Tracked memory (module heap): every allocation carries a name that its
// failure messages cite. Index-range vectors and matrices, a block pool and
// the memory report for the log sit on top. Allocations are zero-filled; an
// exhausted heap is fatal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace viewer {

void* alloc_named(std::size_t size, std::string_view name);
// Releases p (size and name as allocated); returns null for the caller to store.
void* free_named(void* p, std::size_t size, std::string_view name);

// Elements lo..hi of elsize bytes, addressed by their own indices: the result
// is the block's start moved back by lo elements. hi < lo is fatal.
void* vector_alloc(long lo, long hi, std::size_t elsize, std::string_view name);
void vector_free(void* v, long lo, long hi, std::size_t elsize, std::string_view name);

// A vector of row pointers rlo..rhi, each row its own vector clo..chi.
void** matrix_alloc(long rlo, long rhi, long clo, long chi, std::size_t elsize,
                    std::string_view name);
void matrix_free(void** m, long rlo, long rhi, long clo, long chi, std::size_t elsize,
                 std::string_view name);

// Typed forms of the above.
template <class T>
T* vector_alloc(long lo, long hi, std::string_view name) {
  return static_cast<T*>(vector_alloc(lo, hi, sizeof(T), name));
}
template <class T>
void vector_free(T* v, long lo, long hi, std::string_view name) {
  vector_free(static_cast<void*>(v), lo, hi, sizeof(T), name);
}
template <class T>
T** matrix_alloc(long rlo, long rhi, long clo, long chi, std::string_view name) {
  return reinterpret_cast<T**>(matrix_alloc(rlo, rhi, clo, chi, sizeof(T), name));
}
template <class T>
void matrix_free(T** m, long rlo, long rhi, long clo, long chi, std::string_view name) {
  matrix_free(reinterpret_cast<void**>(m), rlo, rhi, clo, chi, sizeof(T), name);
}

// Block pool: a chain of blocks of one size, each this header then its data.
struct PoolBlock {
  std::uint16_t size;  // bytes of the block, header included
  std::uint16_t used;  // offset of the first free byte
  PoolBlock* prev;
  PoolBlock* next;
};
inline constexpr std::size_t POOL_HEADER = sizeof(PoolBlock);

// First block of a new pool; size (header included) must lie in
// POOL_HEADER + 4 .. 65535, otherwise fatal.
PoolBlock* pool_create(std::size_t size, std::string_view name);
// n bytes (rounded up to a multiple of 4) from the cursor's block, moving the
// cursor along the chain (and growing it) when the block is full.
void* pool_alloc(PoolBlock*& cursor, std::size_t n, std::string_view name);
// Empties and zero-fills block and every block before it; returns the first.
PoolBlock* pool_reset(PoolBlock* block);
// Resets from block, releases the whole chain; returns null.
PoolBlock* pool_free(PoolBlock* block, std::string_view name);

// "Largest unallocated block:  %ld bytes\nUnallocated stack:  %ld bytes\n"
// with the free memory the system reports and the stack left below the
// caller's depth. buf must hold MEMORY_REPORT_SIZE characters.
inline constexpr std::size_t MEMORY_REPORT_SIZE = 128;
char* memory_report(char* buf);

// Test hook: the allocation after the next `count` successful ones fails as
// if the heap were exhausted (count < 0 switches the hook off).
void heap_fail_after(int count);

}  // namespace viewer
