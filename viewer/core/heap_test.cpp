/*
 * Checks the heap module's index arithmetic, zero filling, pool chaining and fatal messages. Calls
 * expected to be fatal go through run_captured, which hands back the exit status and console text
 * for comparison. Heap exhaustion is staged with heap_fail_after, whose countdown is shared by all
 * allocations, so it is set immediately before the calls it should hit.
 */
#include "viewer/core/heap.h"

#include <cstring>
#include <string>

#include "viewer/core/misc.h"
#include "viewer/core/test_support.h"

namespace viewer {
namespace {

using testing::CoreTest;
using testing::run_captured;

class TrackedMemory : public CoreTest {};

TEST_F(TrackedMemory, VectorsAreZeroFilledAndAddressedByTheirOwnIndices) {
  // A range across zero shows that negative indices work; 1..1 below is the smallest range
  // accepted.
  double* v = vector_alloc<double>(-2, 3, "V");
  for (long i = -2; i <= 3; ++i) EXPECT_EQ(0.0, v[i]);
  for (long i = -2; i <= 3; ++i) v[i] = double(i);
  EXPECT_EQ(-2.0, v[-2]);
  vector_free(v, -2, 3, "V");
  int* one = vector_alloc<int>(1, 1, "one");
  one[1] = 7;
  EXPECT_EQ(7, one[1]);
  vector_free(one, 1, 1, "one");
}

TEST_F(TrackedMemory, MatrixRowsAreSeparateZeroFilledVectors) {
  float** m = matrix_alloc<float>(1, 3, 0, 4, "AF");
  for (long i = 1; i <= 3; ++i)
    for (long j = 0; j <= 4; ++j) {
      // Checked just before each write: the values written are all nonzero, so a row overlapping
      // an earlier one would show up here.
      EXPECT_EQ(0.0f, m[i][j]);
      m[i][j] = float(10 * i + j);
    }
  EXPECT_EQ(34.0f, m[3][4]);
  EXPECT_NE(m[1], m[2]);
  matrix_free(m, 1, 3, 0, 4, "AF");
}

TEST_F(TrackedMemory, FailuresAreFatalWithTheNameInTheMessage) {
  // The matrix case has good row bounds, 1..2, and bad column bounds, 3..2, so it is the column
  // check that must fire.
  struct Case {
    const char* what;
    void (*call)();
    const char* line;
  } cases[] = {
      {"empty vector", [] { vector_alloc(1, 0, 4, "XYZ"); }, " Max index < min index: XYZ\n"},
      {"empty matrix rows", [] { matrix_alloc(1, 2, 3, 2, 4, "G"); }, " Max index < min index: G\n"},
      {"zero bytes", [] { alloc_named(0, "rtext0"); }, " rtext0 too small to allocate\n"},
      {"exhausted heap",
       [] {
         // A count of 0 makes the very next allocation fail.
         heap_fail_after(0);
         alloc_named(16, "SRF3");
       },
       " Insufficient memory to allocate: SRF3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = run_captured(c.call);
    EXPECT_EQ(EXIT_FATAL, out.status);
    // Only the first console line is compared whole; the next one carries a source line number
    // that shifts with edits to the module, so it is matched up to that number.
    EXPECT_EQ(c.line, out.console.substr(0, out.console.find('\n') + 1));
    EXPECT_NE(std::string::npos, out.console.find("*** fatal ***       file/function: heap,    line: "));
  }
}

TEST_F(TrackedMemory, ExhaustedHeapLogsTheSizeBeforeTheMessage) {
  testing::CapturedLog log;
  // Declared outside the lambda so that the block can still be released after the fatal error cuts
  // the lambda short.
  void* kept = nullptr;
  auto out = run_captured([&] {
    heap_fail_after(1);  // the first allocation succeeds, the second fails
    kept = alloc_named(8, "kept");
    // Ten elements of 8 bytes, hence the 80 bytes expected in the log.
    vector_alloc(1, 10, 8, "D");
  });
  free_named(kept, 8, "kept");
  EXPECT_EQ(EXIT_FATAL, out.status);
  EXPECT_EQ(0u, log.text().find("Attempting to allocate 80 bytes\n Insufficient memory to allocate: D\n"));
}

TEST_F(TrackedMemory, PoolRoundsRequestsAndFillsBlocksInOrder) {
  // 16 data bytes per block: requests of 5 and 8 take 8 each and fill the first block exactly.
  const std::size_t size = POOL_HEADER + 16;
  PoolBlock* first = pool_create(size, "poly");
  EXPECT_EQ(size, first->size);
  EXPECT_EQ(POOL_HEADER, first->used);
  EXPECT_EQ(nullptr, first->prev);
  EXPECT_EQ(nullptr, first->next);
  PoolBlock* cursor = first;
  char* a = static_cast<char*>(pool_alloc(cursor, 5, "poly"));
  EXPECT_EQ(reinterpret_cast<char*>(first) + POOL_HEADER, a);
  EXPECT_EQ(POOL_HEADER + 8, first->used);
  char* b = static_cast<char*>(pool_alloc(cursor, 8, "poly"));
  EXPECT_EQ(a + 8, b);
  // 4 bytes are left: a request of 5 (8) opens a second block behind the first.
  char* c = static_cast<char*>(pool_alloc(cursor, 5, "poly"));
  ASSERT_NE(first, cursor);
  EXPECT_EQ(first, cursor->prev);
  EXPECT_EQ(cursor, first->next);
  EXPECT_EQ(reinterpret_cast<char*>(cursor) + POOL_HEADER, c);
  // Dirties the whole data area, so the zero seen after the reset must come from the reset.
  std::memset(a, 0xff, 16);
  PoolBlock* second = cursor;
  // Reset empties the chain back to the first block; the later block is reused.
  EXPECT_EQ(first, pool_reset(second));
  EXPECT_EQ(POOL_HEADER, first->used);
  EXPECT_EQ(0, a[0]);
  cursor = first;
  pool_alloc(cursor, 16, "poly");  // exactly the data area fits an empty block
  EXPECT_EQ(first, cursor);
  // The first block is full again, and the cursor must move to the existing second block instead
  // of adding a third.
  pool_alloc(cursor, 1, "poly");
  EXPECT_EQ(second, cursor);
  // Freeing from the last block releases the first as well.
  EXPECT_EQ(nullptr, pool_free(cursor, "poly"));
}

TEST_F(TrackedMemory, PoolRequestLargerThanABlockIsFatalWithTheRoundedSize) {
  PoolBlock* pool = pool_create(POOL_HEADER + 16, "poly");
  PoolBlock* cursor = pool;
  // 17 rounds up to 20, more than the 16 data bytes; the message cites the rounded figure.
  auto out = run_captured([&] { pool_alloc(cursor, 17, "poly"); });
  EXPECT_EQ(EXIT_FATAL, out.status);
  EXPECT_EQ(0u, out.console.find(" Requested size larger than block 20\n"));
  // The refused request left the pool unchanged, so it is freed as usual.
  pool_free(pool, "poly");
}

TEST(MemoryReport, HasTheTwoLinesWithPlausibleFigures) {
  char buf[MEMORY_REPORT_SIZE];
  long heap = -1, stack = -1;
  // Blanks and newlines in a sscanf format match any run of white space, even none, so the final
  // newline needs its own check below.
  ASSERT_EQ(2, std::sscanf(memory_report(buf),
                           "Largest unallocated block:  %ld bytes\nUnallocated stack:  %ld bytes\n",
                           &heap, &stack));
  EXPECT_GT(heap, 0);
  EXPECT_GT(stack, 0);
  EXPECT_EQ('\n', std::string(buf).back());
}

}  // namespace
}  // namespace viewer
