// The tools' tracked heap: named, zero-filled blocks, index-range vectors and matrices.
#pragma once

#include <cstddef>
#include <string_view>

namespace tools {

// A zero-filled block of `size` bytes. Size 0 and an exhausted heap are FATAL, with `name` in the text.
void* Alloc(std::size_t size, std::string_view name);
void Free(void* block);

// An index-range vector over lo..hi (inclusive) of `element_size` bytes each, zero-filled:
// element lo is the first. hi < lo is FATAL "Max index(hi) < min index(lo): name".
void* AllocVector(int lo, int hi, std::size_t element_size, std::string_view name);
void FreeVector(void* vector);

// A matrix: a vector of row references over rlo..rhi, each row its own vector over clo..chi.
void** AllocMatrix(int rlo, int rhi, int clo, int chi, std::size_t element_size, std::string_view name);
// A lower triangle, for symmetric matrices that keep only M[i][j] with j <= i: a vector of row
// references over lo..hi, row i addressing columns lo..i of one zero-filled block that holds the
// rows in order (half the memory of AllocMatrix). hi < lo is FATAL as for AllocMatrix; the rows
// are not vectors of their own. Released with FreeMatrix.
void** AllocLowerTriangle(int lo, int hi, std::size_t element_size, std::string_view name);
// Releases every row, then the row vector.
void FreeMatrix(void* matrix);

// Typed forms: float* area = AllocVector<float>(1, n, "area"); area[1] .. area[n].
template <class T>
T* AllocVector(int lo, int hi, std::string_view name) {
  return static_cast<T*>(AllocVector(lo, hi, sizeof(T), name));
}
template <class T>
T** AllocMatrix(int rlo, int rhi, int clo, int chi, std::string_view name) {
  return reinterpret_cast<T**>(AllocMatrix(rlo, rhi, clo, chi, sizeof(T), name));
}
template <class T>
T** AllocLowerTriangle(int lo, int hi, std::string_view name) {
  return reinterpret_cast<T**>(AllocLowerTriangle(lo, hi, sizeof(T), name));
}

// From now on every block of 128 KiB or more is mapped on its own and given back to the system
// when freed, so that freed buffers do not add to the peak memory of a later stage (the C
// library otherwise raises this limit when the first large block is freed).
void ReturnLargeBlocks();

// Test mode: the count-th allocation from now (1 = the next one) is refused as if the heap were
// exhausted. 0 turns the test mode off.
void HeapFailAfter(int count);

// Number of vectors (matrix rows and row vectors included) currently allocated and not freed.
int HeapLiveVectors();

}  // namespace tools
