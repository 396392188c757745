/*
 * Checks ranges, zero filling and packing by writing through the returned addresses, and refusals
 * by letting a child process end with status 2. The count behind HeapLiveVectors belongs to the
 * whole process, so a test that leaves a vector allocated makes the zero checks of later tests
 * fail. HeapFailAfter is armed only inside EXPECT_EXIT statements, which keeps the countdown out
 * of the parent process.
 */
#include "toolsupport/Heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "toolsupport/Message.h"
#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using ::testing::ExitedWithCode;

TEST(Heap, VectorsCoverTheirIndexRangeZeroFilled) {
  struct Case {
    int lo, hi;
  };
  // The last two ranges exclude index 0, so their blocks are widened to reach it: -5..-2 takes 6
  // elements (-5..0) and 7..7 takes 8 (0..7).
  for (Case c : {Case{1, 5}, Case{0, 0}, Case{0, 9}, Case{-3, 2}, Case{-5, -2}, Case{7, 7}}) {
    double* v = AllocVector<double>(c.lo, c.hi, "VF");
    for (int i = c.lo; i <= c.hi; ++i) {
      EXPECT_EQ(0.0, v[i]) << c.lo << ".." << c.hi << " at " << i;
      v[i] = i;  // the sanitizer build catches any element outside the block
    }
    FreeVector(v);
  }
  EXPECT_EQ(0, HeapLiveVectors());
}

TEST(Heap, MatrixRowsAreSeparateZeroFilledAndAllFreed) {
  float** F = AllocMatrix<float>(1, 3, 0, 4, "F");
  for (int i = 1; i <= 3; ++i) {
    for (int j = 0; j <= 4; ++j) {
      EXPECT_EQ(0.0f, F[i][j]);
      F[i][j] = 10.0f * i + j;
    }
  }
  EXPECT_NE(F[1], F[2]);
  EXPECT_EQ(23.0f, F[2][3]);
  // Three rows plus the vector of row references, each tracked on its own.
  EXPECT_EQ(4, HeapLiveVectors());
  FreeMatrix(F);
  EXPECT_EQ(0, HeapLiveVectors());
}

TEST(Heap, LowerTriangleRowsEndAtTheDiagonal) {
  double** G = AllocLowerTriangle<double>(1, 4, "AF");
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= i; ++j) {
      EXPECT_EQ(0.0, G[i][j]);
      G[i][j] = 10.0 * i + j;  // the sanitizer build catches any element past the diagonal
    }
  }
  EXPECT_EQ(43.0, G[4][3]);
  // Rows are addressed from column 1, so G[1] + 1 points at G[1][1] and one step further is
  // G[2][1].
  EXPECT_EQ(G[1] + 1 + 1, G[2] + 1);  // packed: row 2 follows the one element of row 1
  // The packed block is not tracked as a vector, so only the row vector counts; AllocMatrix with 4
  // rows would give 5.
  EXPECT_EQ(1, HeapLiveVectors());
  FreeMatrix(G);
  EXPECT_EQ(0, HeapLiveVectors());
}

TEST(Heap, AllocIsZeroFilled) {
  auto* block = static_cast<unsigned char*>(Alloc(64, "block"));
  unsigned char zeros[64] = {};
  EXPECT_EQ(0, std::memcmp(zeros, block, 64));
  Free(block);
}

TEST(HeapDeathTest, FatalTexts) {
  struct Case {
    void (*call)();
    const char* console;
  };
  // HeapFailAfter(3) lets the row vector and row 1 through and refuses row 2, so the refusal meets
  // a half-built matrix.
  const Case cases[] = {
      {[] { AllocVector(1, 0, 4, "TK"); }, "^FATAL Max index\\(0\\) < min index\\(1\\): TK\n$"},
      {[] { Alloc(0, "emit"); }, "^FATAL emit too small to allocate\n$"},
      {[] { AllocMatrix(1, 3, 1, 0, 8, "AF"); }, "^FATAL Max index\\(0\\) < min index\\(1\\): AF\n$"},
      {[] { AllocMatrix(1, 0, 1, 3, 8, "AF"); }, "^FATAL Max index\\(0\\) < min index\\(1\\): AF\n$"},
      {[] { AllocLowerTriangle(1, 0, 8, "AF"); }, "^FATAL Max index\\(0\\) < min index\\(1\\): AF\n$"},
      {[] { HeapFailAfter(1); AllocVector(1, 4, 4, "area"); },
       "^FATAL Insufficient memory to allocate: area\n$"},
      {[] { HeapFailAfter(3); AllocMatrix(1, 4, 1, 4, 8, "AF"); },
       "^FATAL Insufficient memory to allocate: AF\n$"},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.call(), ExitedWithCode(2), c.console);
}

TEST(HeapDeathTest, RefusedAllocationLogsItsSize) {
  // The vector's size in the log is that of its index range, (hi - lo + 1) elements.
  testing::TempDir vector_dir;
  std::string vector_log = vector_dir.File("vector.log");
  EXPECT_EXIT(
      {
        SetLogStream(std::fopen(vector_log.c_str(), "w"));
        HeapFailAfter(1);
        AllocVector(1, 4, 4, "W");
      },
      ExitedWithCode(2), "Insufficient memory");
  // 4 elements of 4 bytes; the block itself takes 20 bytes, because it also covers index 0.
  EXPECT_EQ(0u, testing::ReadBytes(vector_log).find("Attempting to allocate 16 bytes\n"));

  testing::TempDir dir;
  std::string log_path = dir.File("heap.log");
  EXPECT_EXIT(
      {
        SetLogStream(std::fopen(log_path.c_str(), "w"));
        HeapFailAfter(1);
        Alloc(1000, "sumq");
      },
      ExitedWithCode(2), "Insufficient memory");
  std::string log = testing::ReadBytes(log_path);
  // The line number is left open, since it moves with edits of Heap.cpp.
  EXPECT_EQ(0u, log.find("Attempting to allocate 1000 bytes\nFATAL  (file Heap, line ")) << log;
  EXPECT_TRUE(log.ends_with(")\n Insufficient memory to allocate: sumq\n")) << log;
}

}  // namespace
}  // namespace tools
