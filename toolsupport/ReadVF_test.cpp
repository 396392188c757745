#include "toolsupport/ReadVF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolsupport/Heap.h"
#include "toolsupport/Parallel.h"
#include "toolsupport/TextNumbers.h"
#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using ::testing::ExitedWithCode;
using testing::TempDir;
using testing::WriteBytes;

// A text matched literally inside a death test's regular expression.
std::string EscapeRegex(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("()[]{}.*+?^$|\\").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string TestData(const char* name) { return std::string(SOURCE_DIR) + "/toolsupport/testdata/" + name; }

// A VF file read in both layouts, with its vectors released at the end.
struct Loaded {
  explicit Loaded(const std::string& path) {
    ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, false);
    n = header.surface_count;
    area = AllocVector<float>(1, n, "area");
    emit = AllocVector<float>(1, n, "emit");
    F = AllocMatrix<float>(1, n, 1, n, "VF");
    G = AllocMatrix<double>(1, n, 1, n, "AF");
    ReadVF(path, header, area, emit, nullptr, F, false, true);
    ReadVF(path, header, area, emit, G, nullptr, false, false);
  }
  ~Loaded() {
    FreeMatrix(G);
    FreeMatrix(F);
    FreeVector(emit);
    FreeVector(area);
  }
  VFHeader header;
  int n = 0;
  float* area;
  float* emit;
  float** F;
  double** G;
};

TEST(ReadVF, ReadsBothFormsOfTheGoldenFiles) {
  for (const char* name : {"vf2.txt", "vf2.bin"}) {
    Loaded vf(TestData(name));
    EXPECT_EQ("ENCL", vf.header.title1) << name;
    EXPECT_EQ("RUN1", vf.header.title2);
    EXPECT_EQ(std::string(name).ends_with(".bin") ? 1 : 0, vf.header.format);
    EXPECT_EQ(1, vf.header.enclosure);
    EXPECT_EQ(0, vf.header.emittances_included);
    ASSERT_EQ(2, vf.n);
    EXPECT_EQ(2.0f, vf.area[1]);
    EXPECT_EQ(0.5f, vf.area[2]);
    EXPECT_EQ(0.0f, vf.F[1][1]);
    EXPECT_EQ(0.2f, vf.F[1][2]);
    EXPECT_EQ(0.8f, vf.F[2][1]);
    EXPECT_EQ(0.2f, vf.F[2][2]);
    EXPECT_EQ(0.9f, vf.emit[1]);
    EXPECT_EQ(0.35f, vf.emit[2]);
    EXPECT_EQ(static_cast<double>(0.8f) * 0.5f, vf.G[2][1]);
    EXPECT_EQ(static_cast<double>(0.2f) * 0.5f, vf.G[2][2]);
  }
}

TEST(ReadVF, ExchangeLayoutKeepsOnlyTheLowerTriangle) {
  TempDir dir;
  // Not reciprocal: the upper values must be read past and never stored.
  WriteBytes(dir.File("upper.txt"), "U V 0 0 0 3\n1 2 4\n0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\n1 1 1\n");
  Loaded vf(dir.File("upper.txt"));
  const float f[4][4] = {{}, {0, 0.1f, 0.2f, 0.3f}, {0, 0.4f, 0.5f, 0.6f}, {0, 0.7f, 0.8f, 0.9f}};
  const float a[4] = {0, 1, 2, 4};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double want = j <= i ? static_cast<double>(f[i][j]) * a[i] : 0.0;
      EXPECT_EQ(want, vf.G[i][j]) << i << "," << j;
    }
  }
  EXPECT_EQ(1.0f, vf.emit[3]);
}

TEST(ReadVF, NumbersSpreadOverArbitraryLinesReadTheSame) {
  TempDir dir;
  WriteBytes(dir.File("spread.txt"),
             "ENCL RUN1 0 1 0 2       notes that run on past the line reader\r\n  2\r\n\r\n0.5 0.000000\n0.200000 0.800000\t0.2\n\n0.9\n   0.35");
  Loaded spread(dir.File("spread.txt"));
  Loaded golden(TestData("vf2.txt"));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(golden.area[i], spread.area[i]);
    EXPECT_EQ(golden.emit[i], spread.emit[i]);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(golden.F[i][j], spread.F[i][j]);
  }
}

// A text VF file of n surfaces whose numbers come in assorted spellings and layouts: blanks, tabs,
// carriage returns, empty lines, rows across lines, a sign that starts the next number without a
// blank ("0.5-0.25"), text after the last value.
std::string AssortedText(int n) {
  unsigned seed = 5;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const char* formats[] = {"%g", "%.6f", "%.9g", "%+.3e", "%.2f"};
  const char* gaps[] = {" ", "  ", "\t", "\r\n", "\n\n ", " \n"};
  std::string text = "MIXED SPELL 0 1 0 " + std::to_string(n) + " and a note\n";
  const long long count = static_cast<long long>(n) * n + 2LL * n;
  for (long long k = 0; k < count; ++k) {
    const unsigned r = next();
    const double value = (r % 1000) / 997.0 * ((r >> 10) % 4 == 0 ? -1 : 1) * ((r >> 12) % 9 == 0 ? 1e5 : 1);
    char number[64];
    std::snprintf(number, sizeof number, formats[(r >> 14) % 5], value);
    const bool glued = k > 0 && number[0] == '-' && (r >> 17) % 2 == 0;
    if (!glued && k > 0) text += gaps[(r >> 18) % 6];
    text += number;
  }
  return text + "\n trailing words that are never read\n";
}

// Every value of `b` equals that of `a` bit for bit.
bool SameValues(const Loaded& a, const Loaded& b) {
  auto same = [](const void* x, const void* y, std::size_t bytes) { return std::memcmp(x, y, bytes) == 0; };
  const std::size_t n = static_cast<std::size_t>(a.n);
  bool ok = a.n == b.n && same(a.area + 1, b.area + 1, 4 * n) && same(a.emit + 1, b.emit + 1, 4 * n);
  for (int i = 1; ok && i <= a.n; ++i) ok = same(a.F[i] + 1, b.F[i] + 1, 4 * n) && same(a.G[i] + 1, b.G[i] + 1, 8 * i);
  return ok;
}

// The text is cut into chunks and pieces read on several threads: every value as one number after
// another reads it, for any count of threads and any size of chunk.
TEST(ReadVF, TheSameValuesOnAnyNumberOfThreadsAndChunks) {
  TempDir dir;
  const int n = 23;
  const std::string text = AssortedText(n);
  WriteBytes(dir.File("mixed.txt"), text);
  // The reference: the numbers one after another through TextNumbers.
  std::vector<float> numbers;
  {
    FILE* stream = std::fopen(dir.File("mixed.txt").c_str(), "r");
    TextNumbers reader(stream);
    reader.SkipLine();
    float value;
    while (numbers.size() < static_cast<std::size_t>(n * n + 2 * n) && reader.Next(value) == TextNumbers::Result::Number)
      numbers.push_back(value);
    std::fclose(stream);
  }
  ASSERT_EQ(static_cast<std::size_t>(n * n + 2 * n), numbers.size());
  SetVFThreads(1);
  const Loaded one(dir.File("mixed.txt"));
  for (int j = 1; j <= n; ++j) {
    EXPECT_EQ(numbers[j - 1], one.area[j]);
    EXPECT_EQ(numbers[n + n * n + j - 1], one.emit[j]);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(numbers[n + (i - 1) * n + j - 1], one.F[i][j]) << i << "," << j;
  }
  struct Split {
    int threads;
    std::size_t chunk;
  } splits[] = {{2, 0}, {3, 61}, {4, 509}, {7, 4096}, {16, 1000}};
  for (const Split& split : splits) {
    SetVFThreads(split.threads);
    SetVFChunkBytes(split.chunk);
    const Loaded many(dir.File("mixed.txt"));
    EXPECT_TRUE(SameValues(one, many)) << split.threads << " threads, chunks of " << split.chunk;
  }
  // The binary form read on several threads.
  std::string bin = "MIXED SPELL 1 1 0 23" + std::string(10, ' ') + "\r\n";
  for (float v : numbers) bin.append(reinterpret_cast<const char*>(&v), 4);
  WriteBytes(dir.File("mixed.bin"), bin);
  for (int threads : {1, 5}) {
    SetVFThreads(threads);
    const Loaded binary(dir.File("mixed.bin"));
    EXPECT_TRUE(SameValues(one, binary)) << threads << " threads";
  }
  SetVFThreads(0);
  SetVFChunkBytes(0);
}

// Reads `path` (up to three surfaces) on `threads` threads in chunks of `chunk` bytes.
void ReadSplit(const std::string& path, int threads, std::size_t chunk) {
  SetVFThreads(threads);
  SetVFChunkBytes(chunk);
  VFHeader header;
  ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, false);
  float area[4], emit[4], rows[4][4];
  float* F[4] = {nullptr, rows[1], rows[2], rows[3]};
  ReadVF(path, header, area, emit, nullptr, F, false, true);
}

// Whatever the threads and chunks, the failure reported is the first that reading one value after
// another meets: a missing value before a non-finite one of the same block, a non-finite value
// before anything in a later block; after the last value only a further number counts.
TEST(ReadVFDeathTest, TheFirstFailureOnAnyNumberOfThreadsAndChunks) {
  TempDir dir;
  const std::string pad(60, ' ');  // keeps every file above the smallest size for three surfaces
  const std::string head = "ORDER TEST 0 1 0 3\n";
  struct Case {
    const char* name;
    std::string body;
    std::string message;  // after "FATAL VF file <path>"
  };
  const Case cases[] = {
      {"nan-then-word", "1 2 3\n0 nan 0\n0 word 0\n0 0 0\n1 1 1\n",
       ": view factor (1,2) is not a finite single-precision number"},
      {"nan-word-same-row", "1 2 3\n0 0 0\ninf 0 x\n0 0 0\n1 1 1\n",
       " has no number where view factor (2,3) should be"},
      {"nan-then-end", "1 2 3\n0 0 0\n0 nan" + pad, " ends where view factor (2,3) should be"},
      {"area-nan-row-word", "1 1e39 3\nword 0 0\n0 0 0\n0 0 0\n1 1 1\n",
       ": area 2 is not a finite single-precision number"},
      {"long-field", "1 2 3\n0." + std::string(70000, '0') + "1 0 0\n", " has no number where view factor (1,1) should be"},
      {"glued", "1 2 3\n0.5-0.25 0\n0 0 0\n0 0 0\n1 1-1e40\n", ": emittance 3 is not a finite single-precision number"},
      {"emit-end", "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1" + pad, " ends where emittance 3 should be"},
      // A number running into text is no number: named itself, not the value after it, and a
      // non-finite value of an earlier block first.
      {"glued-row", "1 2 3\n0 1x 0\n0 0 0\n0 0 0\n1 1 1\n", ": view factor (1,2) is not a number: \"1x\""},
      {"glued-fortran", "1 1.0D+00 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1\n", ": area 2 is not a number: \"1.0D+00\""},
      {"glued-two", "1 2 3\n0 0 0\n0.5-0.25x 0\n0 0 0\n1 1 1\n", ": view factor (2,2) is not a number: \"0.5-0.25x\""},
      {"nan-then-glued", "1 2 3\n0 nan 0\n0 0,5 0\n0 0 0\n1 1 1\n",
       ": view factor (1,2) is not a finite single-precision number"},
      {"glued-then-control", "1 2 3\n0 1x\x01 0\n0 0 0\n0 0 0\n1 1 1\n", ": view factor (1,2) is not a number: \"1x\""},
      {"control-after-number", "1 2 3\n0 1\x01 0\n0 0 0\n0 0 0\n1 1 1\n", " has no number where view factor (1,3) should be"},
      {"nan-glued-same-row", "1 2 3\n0 0 0\nnan 0,5 0\n0 0 0\n1 1 1\n", ": view factor (2,2) is not a number: \"0,5\""},
      // The last emittance running into text: no number, not 1 followed by text that is not read.
      {"last-comma", "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1,5" + pad, ": emittance 3 is not a number: \"1,5\""},
      {"last-word", "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 0.9x\n" + pad, ": emittance 3 is not a number: \"0.9x\""},
      {"last-fortran", "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1.0D+00 2" + pad, ": emittance 3 is not a number: \"1.0D+00\""},
      // More values than the header's surfaces take: a wrong count, every value in the wrong place.
      {"surplus", "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1" + pad + "\n4\n",
       " has numbers after emittance 3, the last value for the 3 surfaces of its header"},
  };
  struct Split {
    int threads;
    std::size_t chunk;
  } splits[] = {{1, 0}, {3, 17}, {8, 40}};
  // A byte-order mark before the header changes nothing, wherever the chunks cut.
  for (const Case& c : cases) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
      const std::string path = dir.File(c.name);
      WriteBytes(path, mark + head + c.body);
      for (const Split& split : splits) {
        EXPECT_EXIT(ReadSplit(path, split.threads, split.chunk), ExitedWithCode(2),
                    "^FATAL VF file " + path + EscapeRegex(c.message) + "\n$")
            << c.name << (mark.empty() ? "" : " after a mark") << ", " << split.threads << " threads, chunks of "
            << split.chunk;
      }
    }
  }
  // Text that is no number after the last value ends the body, also a Ctrl-Z right after it; two
  // non-finite rows of the binary form: the first.
  WriteBytes(dir.File("tail.txt"), head + "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1" + pad + "\nword 5 nan\n");
  WriteBytes(dir.File("ctrl-z.txt"), head + "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1\x1a" + pad);
  WriteBytes(dir.File("nul-padded.txt"), head + "1 2 3\n0 0 0\n0 0 0\n0 0 0\n1 1 1" + std::string(64, '\0'));
  std::string bin = "ORDER TEST 1 1 0 3" + std::string(12, ' ') + "\r\n" + std::string(60, '\0');
  const char nan_bits[4] = {0, 0, '\xc0', '\x7f'};
  bin.replace(VF_HEADER_BYTES + 4 * 11, 4, nan_bits, 4);  // view factor (3,3)
  bin.replace(VF_HEADER_BYTES + 4 * 7, 4, nan_bits, 4);   // view factor (2,2)
  WriteBytes(dir.File("two.bin"), bin);
  for (const Split& split : splits) {
    ReadSplit(dir.File("tail.txt"), split.threads, split.chunk);
    ReadSplit(dir.File("ctrl-z.txt"), split.threads, split.chunk);
    ReadSplit(dir.File("nul-padded.txt"), split.threads, split.chunk);
    EXPECT_EXIT(ReadSplit(dir.File("two.bin"), split.threads, split.chunk), ExitedWithCode(2),
                "^FATAL VF file .*two.bin: view factor \\(2,2\\) is not a finite single-precision number\n$");
  }
  SetVFThreads(0);
  SetVFChunkBytes(0);
}

TEST(ReadVF, HeaderOnlyReadOfBinaryStopsAtByte31) {
  VFHeader header;
  ReadVF(TestData("vf1.bin"), header, nullptr, nullptr, nullptr, nullptr, true, true);
  EXPECT_EQ("ONE", header.title1);
  EXPECT_EQ("X", header.title2);
  EXPECT_EQ(1, header.format);
  EXPECT_EQ(1, header.surface_count);
}

// Reads a file of up to two surfaces into the view-factor layout.
void ReadSmall(const std::string& path) {
  VFHeader header;
  ReadVF(path, header, nullptr, nullptr, nullptr, nullptr, true, false);
  float area[3], emit[3], rows[3][3];
  float* F[3] = {nullptr, rows[1], rows[2]};
  ReadVF(path, header, area, emit, nullptr, F, false, true);
}

// Each bad file ends the tool with status 2 and a FATAL line naming the file and the missing value.
TEST(ReadVFDeathTest, BadFilesAreFatalWithFileAndValue) {
  TempDir dir;
  std::string good_bin = testing::ReadBytes(TestData("vf2.bin"));
  struct Case {
    const char* name;
    std::string bytes;
    std::string console;  // regular expression
  };
  const Case cases[] = {
      {"short.txt", "ENCL RUN1 0 1 0 2\n2 0.5\n0 0.2\n0.8\n", "ends where view factor \\(2,2\\) should be"},
      {"noarea.txt", "ENCL RUN1 0 1 0 2\n2\n", "ends where area 2 should be"},
      {"noemit.txt", "ENCL RUN1 0 1 0 2\n2 .5 0 .2 .8 .2 0.9", "ends where emittance 2 should be"},
      {"word.txt", "ENCL RUN1 0 1 0 2\n2 0.5\n0 zero\n", "has no number where view factor \\(1,2\\) should be"},
      {"short.bin", good_bin.substr(0, 60), "is 60 bytes, not 64 for 2 surfaces"},
      {"long.bin", good_bin + "x", "is 65 bytes, not 64 for 2 surfaces"},
      {"format2.txt", "ENCL RUN1 2 1 0 2\n", "^FATAL Undefined format: 2\n$"},
      {"zero.txt", "ENCL RUN1 0 1 0 0\n", "has no surfaces"},
      {"badhead.txt", "ENCL RUN1 0 1\n1 2\n", "Bad VF header in .*badhead.txt"},
      {"longword.txt", "SIXTEENCHARSWXYZ R 0 1 0 1\n1 1 1\n", "Bad VF header"},
      // 12 surfaces whose count runs past the 34 characters of the line reader: never read as 1.
      {"cutcount.txt", "A B 0 1 0" + std::string(24, ' ') + "12\n1 1 1\n", "Bad VF header in .*runs past"},
  };
  for (const Case& c : cases) {
    std::string path = dir.File(c.name);
    WriteBytes(path, c.bytes);
    EXPECT_EXIT(ReadSmall(path), ExitedWithCode(2), c.console) << c.name;
  }
  EXPECT_EXIT(ReadSmall(dir.File("absent.vf")), ExitedWithCode(2), "Failed to open VF file: .*absent.vf");
}

// Files that cannot be what their header claims are refused before anything is allocated for N
// surfaces, and a value that is not finite is refused where it stands; the exact console text.
TEST(ReadVFDeathTest, ImpossibleFilesAndNonFiniteValues) {
  TempDir dir;
  std::string bin = testing::ReadBytes(TestData("vf2.bin"));
  auto with_float = [&](std::size_t index, const char bits[4]) {  // value `index` of the body replaced
    std::string bytes = bin;
    bytes.replace(VF_HEADER_BYTES + 4 * index, 4, bits, 4);
    return bytes;
  };
  std::string max_header = "A B 1 1 0 2147483647" + std::string(10, ' ') + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // after "FATAL VF file <path>" or "FATAL Binary VF file <path>"
  };
  const Case cases[] = {
      // 40 bytes claiming 600,000 surfaces: would need 2.9 TB of matrix.
      {"huge.txt", "ENCL RUN1 0 1 0 600000\n1 1 1 1 1 1 1 1 \n",
       " is 40 bytes, too small for the 600000 surfaces of its header (at least 360002999999 bytes)"},
      {"maxcount.txt", "A B 0 1 0 2147483647\n1 2 3\n",
       " is 27 bytes, too small for the 2147483647 surfaces of its header (at least 4611686024869838843 bytes)"},
      {"maxcount.bin", max_header + std::string(100, '\0'),
       " is 132 bytes, not 18446744073709551644 for 2147483647 surfaces"},
      {"nanarea.txt", "ENCL RUN1 0 1 0 2\n2 nan\n0 0.2\n0.8 0.2\n0.9 0.35\n",
       ": area 2 is not a finite single-precision number"},
      {"infvf.txt", "ENCL RUN1 0 1 0 2\n2 0.5\n0 0.2\n-inf 0.2\n0.9 0.35\n",
       ": view factor (2,1) is not a finite single-precision number"},
      {"upper.txt", "ENCL RUN1 0 1 0 2\n2 0.5\n0 1e39\n0.8 0.2\n0.9 0.35\n",
       ": view factor (1,2) is not a finite single-precision number"},
      {"emit.txt", "ENCL RUN1 0 1 0 2\n2 0.5\n0 0.2\n0.8 0.2\n0.9 INF\n",
       ": emittance 2 is not a finite single-precision number"},
      {"nanvf.bin", with_float(4, "\0\0\xc0\x7f"), ": view factor (2,1) is not a finite single-precision number"},
      {"infarea.bin", with_float(0, "\0\0\x80\x7f"), ": area 1 is not a finite single-precision number"},
  };
  for (const Case& c : cases) {
    std::string path = dir.File(c.name);
    WriteBytes(path, c.bytes);
    std::string kind = std::string(c.name).ends_with(".bin") && c.message.starts_with(" is") ? "Binary VF file " : "VF file ";
    EXPECT_EXIT(ReadSmall(path), ExitedWithCode(2), "^FATAL " + kind + path + EscapeRegex(c.message) + "\n$")
        << c.name;
    EXPECT_EQ(c.bytes, testing::ReadBytes(path)) << c.name;
  }
}

// Header and body are read by two opens: a pipe would give its data to the first only, and opening
// it again would wait for ever for a writer. It is refused without being opened.
TEST(ReadVFDeathTest, APipeIsRefusedUnopened) {
  TempDir dir;
  std::string fifo = dir.File("pipe.vf");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  EXPECT_EXIT(ReadSmall(fifo), ExitedWithCode(2), "^FATAL VF file cannot be read a second time: " + fifo + "\n$");
  EXPECT_EXIT(ReadSmall("/dev/zero"), ExitedWithCode(2), "^FATAL VF file cannot be read a second time: /dev/zero\n$");
}

TEST(ReadVFDeathTest, MissingValueMessageNamesTheFile) {
  TempDir dir;
  std::string path = dir.File("cut.txt");
  WriteBytes(path, "ENCL RUN1 0 1 0 1\n2\n");
  EXPECT_EXIT(ReadSmall(path), ExitedWithCode(2), "^FATAL VF file " + path + " ends where view factor \\(1,1\\) should be\n$");
}

}  // namespace
}  // namespace tools
