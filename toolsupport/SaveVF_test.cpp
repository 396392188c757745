#include "toolsupport/SaveVF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "toolsupport/Heap.h"
#include "toolsupport/Parallel.h"
#include "toolsupport/VFFile.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using ::testing::ExitedWithCode;
using testing::ReadBytes;
using testing::TempDir;

std::string TestData(const char* name) { return std::string(SOURCE_DIR) + "/toolsupport/testdata/" + name; }

// The exchange-area layout of the golden two-surface file.
struct TwoSurfaces {
  TwoSurfaces() {
    area[1] = 2.0f;
    area[2] = 0.5f;
    emit[1] = 0.9f;
    emit[2] = 0.35f;
    G[2][1] = 0.4;
    G[2][2] = 0.1;
    G[1][2] = 99.0;  // upper triangle: never read
  }
  ~TwoSurfaces() {
    FreeMatrix(G);
    FreeVector(row);
    FreeVector(emit);
    FreeVector(area);
  }
  void Save(const std::string& path, int format, const char* title1 = "ENCL") {
    SaveVF(path, title1, "RUN1", format, 1, 0, 2, area, emit, G, row);
  }
  float* area = AllocVector<float>(1, 2, "area");
  float* emit = AllocVector<float>(1, 2, "emit");
  float* row = AllocVector<float>(1, 2, "vtmp");
  double** G = AllocMatrix<double>(1, 2, 1, 2, "AF");
};

TEST(SaveVF, WritesGoldenBytesInBothForms) {
  TempDir dir;
  TwoSurfaces vf;
  vf.Save(dir.File("out.txt"), 0);
  vf.Save(dir.File("out.bin"), 1);
  EXPECT_EQ(ReadBytes(TestData("vf2.txt")), ReadBytes(dir.File("out.txt")));
  EXPECT_EQ(ReadBytes(TestData("vf2.bin")), ReadBytes(dir.File("out.bin")));

  float area[2] = {0, 3.5f}, emit[2] = {0, 0.1f}, row[2];
  double g_row[2] = {0, 3.5};
  double* G[2] = {nullptr, g_row};
  SaveVF(dir.File("one.txt"), "ONE", "X", 0, 0, 0, 1, area, emit, G, row);
  SaveVF(dir.File("one.bin"), "ONE", "X", 1, 0, 0, 1, area, emit, G, row);
  EXPECT_EQ(ReadBytes(TestData("vf1.txt")), ReadBytes(dir.File("one.txt")));
  EXPECT_EQ(ReadBytes(TestData("vf1.bin")), ReadBytes(dir.File("one.bin")));
  EXPECT_EQ(4, testing::EntryCount(dir.path())) << "no temporary left";
}

// Text and binary round trips: what SaveVF writes, ReadVF gives back value for value.
TEST(SaveVF, RoundTripsThroughReadVF) {
  TempDir dir;
  const int n = 5;
  float* area = AllocVector<float>(1, n, "area");
  float* emit = AllocVector<float>(1, n, "emit");
  float* row = AllocVector<float>(1, n, "vtmp");
  double** G = AllocMatrix<double>(1, n, 1, n, "AF");
  for (int i = 1; i <= n; ++i) {
    area[i] = 0.37f * i + 1.0f / 3.0f;
    emit[i] = 0.125f * i;
    for (int j = 1; j <= i; ++j) G[i][j] = area[i] * (0.01 * i + 0.03 * j);
  }
  for (int format : {0, 1}) {
    std::string path = dir.File(format ? "rt.bin" : "rt.txt");
    SaveVF(path, "ROUND", "TRIP", format, 1, 1, n, area, emit, G, row);
    VFHeader header;
    ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, true);
    EXPECT_EQ(format, header.format);
    EXPECT_EQ(1, header.emittances_included);
    float* area2 = AllocVector<float>(1, n, "area");
    float* emit2 = AllocVector<float>(1, n, "emit");
    float** F = AllocMatrix<float>(1, n, 1, n, "VF");
    ReadVF(path, header, area2, emit2, nullptr, F, false, true);
    for (int i = 1; i <= n; ++i) {
      // Binary keeps every bit; text keeps the printed digits ("%g" 6 significant, "%.3f").
      if (format == 1) {
        EXPECT_EQ(area[i], area2[i]);
        EXPECT_EQ(emit[i], emit2[i]);
      } else {
        EXPECT_NEAR(area[i], area2[i], 5e-6 * area[i]);
        EXPECT_NEAR(emit[i], emit2[i], 5e-4);
      }
      for (int j = 1; j <= n; ++j) {
        float want = static_cast<float>((1.0 / area[i]) * G[std::max(i, j)][std::min(i, j)]);
        if (format == 1) {
          EXPECT_EQ(want, F[i][j]);
        } else {
          EXPECT_NEAR(want, F[i][j], 5e-7);
        }
      }
    }
    FreeMatrix(F);
    FreeVector(emit2);
    FreeVector(area2);
  }
  FreeMatrix(G);
  FreeVector(row);
  FreeVector(emit);
  FreeVector(area);
}

// An exchange-area triangle of n surfaces with values of assorted sizes and signs.
struct Assorted {
  explicit Assorted(int n) : n(n) {
    unsigned seed = 99;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / 16777216.0;
    };
    for (int i = 1; i <= n; ++i) {
      area[i] = static_cast<float>(0.01 + 50 * next());
      emit[i] = static_cast<float>(next());
      for (int j = 1; j <= i; ++j) G[i][j] = (next() - 0.2) * area[i] * (j % 7 == 0 ? 1e4 : 1.0);
    }
  }
  ~Assorted() {
    FreeMatrix(G);
    FreeVector(row);
    FreeVector(emit);
    FreeVector(area);
  }
  int n;
  float* area = AllocVector<float>(1, n, "area");
  float* emit = AllocVector<float>(1, n, "emit");
  float* row = AllocVector<float>(1, n, "vtmp");
  double** G = AllocLowerTriangle<double>(1, n, "AF");
};

// The rows are formed on several threads and written in order: the same bytes for any count.
TEST(SaveVF, TheSameBytesOnAnyNumberOfThreads) {
  TempDir dir;
  Assorted vf(45);  // six blocks of rows, the last one short
  for (int format : {0, 1}) {
    std::string one;
    for (int threads : {1, 2, 3, 8, 40}) {
      SetVFThreads(threads);
      std::string path = dir.File("t" + std::to_string(threads));
      SaveVF(path, "MANY", "ROWS", format, 1, 1, vf.n, vf.area, vf.emit, vf.G, vf.row);
      if (threads == 1) one = ReadBytes(path);
      EXPECT_EQ(one, ReadBytes(path)) << "format " << format << ", threads " << threads;
    }
    SetVFThreads(0);
    // Row 9 of the text form, from the view factors as the one-thread form computes them.
    if (format == 0) {
      std::string line;
      for (int j = 1; j <= vf.n; ++j) {
        if (j > 1) line += ' ';
        AppendFloatFixed(line, static_cast<float>((1.0 / vf.area[9]) * (j <= 9 ? vf.G[9][j] : vf.G[j][9])), 6);
      }
      EXPECT_NE(std::string::npos, one.find("\n" + line + "\n"));
    }
  }
}

// A write that fails while the rows are being formed on several threads: FATAL, the workers
// stopped, the existing file kept.
void SaveOnAFullDisk(const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit small = {20000, 20000};  // files end after 20 kB
  setrlimit(RLIMIT_FSIZE, &small);
  SetVFThreads(4);
  Assorted vf(200);
  SaveVF(path, "MANY", "ROWS", 0, 1, 1, vf.n, vf.area, vf.emit, vf.G, vf.row);
}

TEST(SaveVFDeathTest, AFailedWriteOnSeveralThreadsKeepsTheExistingFile) {
  TempDir dir;
  std::string path = dir.File("keep.vf");
  testing::WriteBytes(path, "precious");
  EXPECT_EXIT(SaveOnAFullDisk(path), ExitedWithCode(2), "^FATAL Failed to write VF file: .*keep.vf: File too large\n$");
  EXPECT_EQ("precious", ReadBytes(path));
  EXPECT_EQ(1, testing::EntryCount(dir.path()));
}

// A device written in place reports its own reason at the end.
TEST(SaveVFDeathTest, AFullDeviceIsNamedWithTheReason) {
  EXPECT_EXIT(TwoSurfaces().Save("/dev/full", 0), ExitedWithCode(2),
              "^FATAL Failed to write VF file: /dev/full: No space left on device\n$");
}

TEST(SaveVF, ReplacesAnExistingFileKeepingItsPermissions) {
  TempDir dir;
  std::string path = dir.File("old.vf");
  testing::WriteBytes(path, "old");
  ASSERT_EQ(0, chmod(path.c_str(), 0600));
  TwoSurfaces().Save(path, 0);
  EXPECT_EQ(ReadBytes(TestData("vf2.txt")), ReadBytes(path));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
}

// Every refusal is FATAL and leaves an existing file exactly as it was, with no temporary beside it.
TEST(SaveVFDeathTest, RefusalsAreFatalAndKeepTheExistingFile) {
  TempDir dir;
  std::string path = dir.File("keep.vf");
  testing::WriteBytes(path, "precious");
  struct Case {
    int format;
    const char* title1;
    std::string target;
    const char* console;
  };
  const Case cases[] = {
      {2, "ENCL", path, "^FATAL Undefined format: 2\n$"},
      {-1, "ENCL", path, "^FATAL Undefined format: -1\n$"},
      {0, "ABCDEFGHIJKLMNOPQRSTUVW", path, "^FATAL VF header fields do not fit in 30 characters: .*keep.vf\n$"},
      {1, "ENCL", dir.File("no/folder.vf"), "^FATAL Failed to create VF file: .*no/folder.vf\n$"},
      // Fits in 30 characters, but no reader would take these titles back.
      {0, "SIXTEENCHARSWXYZ", path, "^FATAL VF header titles must be words of at most 15 and 7 characters: .*keep.vf\n$"},
      {0, "TWO WORDS", path, "^FATAL VF header titles must be words"},
      {1, "", path, "^FATAL VF header titles must be words"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(TwoSurfaces().Save(c.target, c.format, c.title1), ExitedWithCode(2), c.console);
    EXPECT_EQ("precious", ReadBytes(path));
    EXPECT_EQ(1, testing::EntryCount(dir.path()));
  }
}

}  // namespace
}  // namespace tools
