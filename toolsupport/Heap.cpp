#include "toolsupport/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "toolsupport/Message.h"

namespace tools {
namespace {

// What FreeVector needs to find a vector's block again from the address of its index 0.
struct VectorBlock {
  void* block;
  int lo;
  int hi;
};

// Never destroyed, like the triangles below: a vector still allocated when a FATAL message ends
// the program stays reachable, whatever registers the caller kept its address in.
std::unordered_map<void*, VectorBlock>& Vectors() {
  static auto* vectors = new std::unordered_map<void*, VectorBlock>;
  return *vectors;
}

// The row block of each lower triangle, by its row vector (never destroyed either).
std::unordered_map<void*, void*>& Triangles() {
  static auto* triangles = new std::unordered_map<void*, void*>;
  return *triangles;
}

int fail_countdown = 0;

bool RefuseForTest() {
  if (fail_countdown <= 0) return false;
  return --fail_countdown == 0;
}

// `size` bytes, reported in the messages as `requested` (a vector's own index range).
void* AllocBlock(std::size_t size, std::size_t requested, std::string_view name) {
  if (requested == 0) Message(MSG_FATAL, __FILE__, __LINE__, {name, " too small to allocate"});
  void* block = RefuseForTest() || size == 0 ? nullptr : std::calloc(1, size);
  if (!block) {
    LogPrintf("Attempting to allocate %zu bytes\n", requested);
    Message(MSG_FATAL, __FILE__, __LINE__, {"Insufficient memory to allocate: ", name});
  }
  return block;
}

}  // namespace

void* Alloc(std::size_t size, std::string_view name) { return AllocBlock(size, size, name); }

void Free(void* block) { std::free(block); }

// The block always covers index 0 as well as lo..hi, so that the returned address (index 0) lies
// inside it; for the usual lo of 0 or 1 this costs at most one element.
void* AllocVector(int lo, int hi, std::size_t element_size, std::string_view name) {
  if (hi < lo) {
    char bounds[64];
    std::snprintf(bounds, sizeof bounds, "Max index(%d) < min index(%d): ", hi, lo);
    std::string text = bounds;
    text.append(name);
    Message(MSG_FATAL, __FILE__, __LINE__, {text});
  }
  long long first = lo < 0 ? lo : 0;
  long long last = hi > 0 ? hi : 0;
  auto count = static_cast<std::size_t>(last - first + 1);
  auto requested_count = static_cast<std::size_t>(static_cast<long long>(hi) - lo + 1);
  // A size that does not fit in size_t is refused like an exhausted heap (size 0 below).
  bool fits = element_size == 0 || count <= SIZE_MAX / element_size;
  std::size_t size = fits ? count * element_size : 0;
  std::size_t requested = fits ? requested_count * element_size : SIZE_MAX;
  char* block = static_cast<char*>(AllocBlock(size, requested, name));
  void* origin = block + static_cast<std::size_t>(-first) * element_size;
  Vectors()[origin] = VectorBlock{block, lo, hi};
  return origin;
}

void FreeVector(void* vector) {
  auto found = Vectors().find(vector);
  if (found == Vectors().end()) return;
  Free(found->second.block);
  Vectors().erase(found);
}

void** AllocMatrix(int rlo, int rhi, int clo, int chi, std::size_t element_size, std::string_view name) {
  void** rows = static_cast<void**>(AllocVector(rlo, rhi, sizeof(void*), name));
  for (int i = rlo; i <= rhi; ++i) rows[i] = AllocVector(clo, chi, element_size, name);
  return rows;
}

// The rows lie one after the other in one block, so that a walk down a column touches few pages.
void** AllocLowerTriangle(int lo, int hi, std::size_t element_size, std::string_view name) {
  void** rows = static_cast<void**>(AllocVector(lo, hi, sizeof(void*), name));
  const auto width = static_cast<unsigned long long>(static_cast<long long>(hi) - lo + 1);
  const unsigned long long count = width * (width + 1) / 2;
  const bool fits = element_size == 0 || count <= SIZE_MAX / element_size;
  const std::size_t size = fits ? static_cast<std::size_t>(count) * element_size : 0;
  char* block = static_cast<char*>(AllocBlock(size, fits ? size : SIZE_MAX, name));
  Triangles()[rows] = block;
  std::size_t offset = 0;
  for (int i = lo; i <= hi; ++i) {
    rows[i] = block + offset - static_cast<std::ptrdiff_t>(lo) * static_cast<std::ptrdiff_t>(element_size);
    offset += static_cast<std::size_t>(i - lo + 1) * element_size;
  }
  return rows;
}

void FreeMatrix(void* matrix) {
  auto found = Vectors().find(matrix);
  if (found == Vectors().end()) return;
  if (auto triangle = Triangles().find(matrix); triangle != Triangles().end()) {
    Free(triangle->second);
    Triangles().erase(triangle);
    FreeVector(matrix);
    return;
  }
  void** rows = static_cast<void**>(matrix);
  for (int i = found->second.lo; i <= found->second.hi; ++i) FreeVector(rows[i]);
  FreeVector(matrix);
}

void ReturnLargeBlocks() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void HeapFailAfter(int count) { fail_countdown = count; }

int HeapLiveVectors() { return static_cast<int>(Vectors().size()); }

}  // namespace tools
