// The converter run as a user runs it: arguments, answers typed at prompts, exit status, console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "tools/bin2txt/Convert.h"
#include "toolsupport/Heap.h"
#include "toolsupport/SaveVF.h"
#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using testing::ReadBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteBytes;

const std::string QUORREL = PROG_Quorrel;
const std::string RUNNING = "\n Quorrel running...\n\n";
const std::string BINARY_PROMPT = "Enter name of binary VF file: ";
const std::string TEXT_PROMPT = "Enter name of text VF file: ";

std::string TestData(const char* name) { return std::string(SOURCE_DIR) + "/toolsupport/testdata/" + name; }

std::string FailedToOpen(const std::string& name) { return "Error! Failed to open: " + name + "\nTry again.\n"; }

TEST(Quorrel, ConvertsGoldenFilesGivenOnTheCommandLine) {
  for (const char* n : {"1", "2"}) {
    TempDir dir;
    std::string binary = TestData(("vf" + std::string(n) + ".bin").c_str());
    auto run = RunProgram(QUORREL, {binary, "out.txt"}, "", dir);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(RUNNING + "Done!\n", run.err) << "no prompt when both files open";
    EXPECT_EQ("", run.out);
    EXPECT_EQ(ReadBytes(TestData(("vf" + std::string(n) + ".txt").c_str())), ReadBytes(dir.File("out.txt")));
  }
}

TEST(Quorrel, UsageOnQuestionMark) {
  TempDir dir;
  for (const char* arg : {"?", "?help"}) {
    auto run = RunProgram(QUORREL, {arg, "out.txt"}, "", dir);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("\n    Quorrel - convert binary VF file to text format. \n\n      Quorrel  binary_file  text_file \n\n",
              run.err);
  }
  EXPECT_EQ(0, testing::EntryCount(dir.path()));
}

TEST(Quorrel, PromptsForMissingAndUnopenableNames) {
  TempDir dir;
  WriteBytes(dir.File("in.bin"), ReadBytes(TestData("vf2.bin")));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string console;
  };
  const Case cases[] = {
      {{}, "in.bin\nout.txt\n", BINARY_PROMPT + TEXT_PROMPT},
      {{"in.bin"}, "  out.txt", TEXT_PROMPT},
      {{"absent.bin", "out.txt"}, "in.bin", FailedToOpen("absent.bin") + BINARY_PROMPT},
      {{}, "absent.bin in.bin no/such/out.txt out.txt",
       BINARY_PROMPT + FailedToOpen("absent.bin") + BINARY_PROMPT + TEXT_PROMPT + FailedToOpen("no/such/out.txt") +
           TEXT_PROMPT},
      {{"in.bin", "in.bin"}, "out.txt",
       "Error! Output file is the same file as input: in.bin\nTry again.\n" + TEXT_PROMPT},
  };
  for (const Case& c : cases) {
    std::remove(dir.File("out.txt").c_str());
    auto run = RunProgram(QUORREL, c.args, c.input, dir);
    EXPECT_EQ(0, run.status) << c.input;
    EXPECT_EQ(c.console + RUNNING + "Done!\n", run.err) << c.input;
    EXPECT_EQ(ReadBytes(TestData("vf2.txt")), ReadBytes(dir.File("out.txt"))) << c.input;
    EXPECT_EQ(ReadBytes(TestData("vf2.bin")), ReadBytes(dir.File("in.bin")));
  }
}

TEST(Quorrel, EndOfInputAtAPromptEndsWithStatus1) {
  TempDir dir;
  WriteBytes(dir.File("in.bin"), ReadBytes(TestData("vf2.bin")));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string console;
  };
  const Case cases[] = {
      {{}, "", BINARY_PROMPT + "\nError! Input ended while waiting for: Enter name of binary VF file\n"},
      {{"in.bin"}, " \n", TEXT_PROMPT + "\nError! Input ended while waiting for: Enter name of text VF file\n"},
      {{"absent.bin"}, "", FailedToOpen("absent.bin") + BINARY_PROMPT +
                               "\nError! Input ended while waiting for: Enter name of binary VF file\n"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(QUORREL, c.args, c.input, dir);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.console, run.err);
  }
  EXPECT_EQ(1, testing::EntryCount(dir.path()));
}

// vf2.bin with value `index` of its body (0, 1 areas; 2-5 view factors; 6, 7 emittances) replaced by
// the little-endian float of `bits`.
std::string Vf2With(std::size_t index, const char bits[4]) {
  std::string bytes = ReadBytes(TestData("vf2.bin"));
  bytes.replace(32 + 4 * index, 4, bits, 4);
  return bytes;
}

const char NAN_BITS[] = "\0\0\xc0\x7f";
const char INF_BITS[] = "\0\0\x80\x7f";
const char MINUS_INF_BITS[] = "\0\0\x80\xff";

std::string NotFinite(const std::string& file, const std::string& value) {
  return "VF file " + file + ": " + value + " is not a finite single-precision number.\n";
}

// Files that cannot be converted: one clear line, status 1, an existing text file kept as it was,
// and no text file where there was none.
TEST(Quorrel, RefusesFilesItCannotConvertAndKeepsTheOldOutput) {
  TempDir dir;
  std::string good = ReadBytes(TestData("vf2.bin"));
  std::string header2 = good.substr(0, 32);
  struct Case {
    const char* name;
    std::string bytes;
    std::string line;
  };
  const Case cases[] = {
      {"text.vf", ReadBytes(TestData("vf2.txt")),
       "Input file is wrong format.\ntext.vf: a text VF file (format 0 in its header), where the binary "
       "form (format 1) is expected.\n"},
      {"format2.vf", std::string("NONE X 2 0 0 2").append(16, ' ') + "\r\n" + good.substr(32),
       "Input file is wrong format.\nformat2.vf: format 2 in its header, where the binary form (format 1) "
       "is expected.\n"},
      {"empty.vf", "", "Input file is wrong format.\nempty.vf: an empty file.\n"},
      {"garbage.vf", std::string("\x01\x02\x03 not a header\r\n", 19) + good.substr(32),
       "Input file is wrong format.\ngarbage.vf: no VF header on its first line (two title words, format, "
       "enclosure, emittances, surface count).\n"},
      {"short.vf", good.substr(0, 63), "Input file is 63 bytes, not 64 for 2 surfaces.\n"},
      {"long.vf", good + good.substr(32, 4), "Input file is 68 bytes, not 64 for 2 surfaces.\n"},
      {"headeronly.vf", header2, "Input file is 32 bytes, not 64 for 2 surfaces.\n"},
      {"one.vf", std::string("ONE X 1 0 0 1").append(17, ' ') + "\r\n" + std::string(8, '\0'),
       "Input file is 40 bytes, not 44 for 1 surface.\n"},
      {"zero.vf", std::string("NONE X 1 0 0 0").append(16, ' ') + "\r\n",
       "Input file has no surfaces (surface count 0).\n"},
      {"negative.vf", std::string("NONE X 1 0 0 -3").append(15, ' ') + "\r\n",
       "Input file has no surfaces (surface count -3).\n"},
      // 32 + 4 N (N + 2) is 2^64 + 28 here: the size is compared without wrapping around to 28.
      {"maxcount.vf", std::string("A B 1 1 0 2147483647").append(10, ' ') + "\r\n" + std::string(100, '\0'),
       "Input file is 132 bytes, not 18446744073709551644 for 2147483647 surfaces.\n"},
      // NaN and infinity, which no reader of text VF files takes, in the words those readers use.
      {"nanarea.vf", Vf2With(0, NAN_BITS), NotFinite("nanarea.vf", "area 1")},
      {"infvf.vf", Vf2With(4, INF_BITS), NotFinite("infvf.vf", "view factor (2,1)")},
      {"lastvf.vf", Vf2With(5, NAN_BITS), NotFinite("lastvf.vf", "view factor (2,2)")},
      {"infemit.vf", Vf2With(7, MINUS_INF_BITS), NotFinite("infemit.vf", "emittance 2")},
      {"twice.vf", Vf2With(3, INF_BITS).replace(32 + 4 * 2, 4, NAN_BITS, 4),
       NotFinite("twice.vf", "view factor (1,1)")},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.File(c.name), c.bytes);
    WriteBytes(dir.File("out.txt"), "old text file");
    auto run = RunProgram(QUORREL, {c.name, "out.txt"}, "", dir);
    EXPECT_EQ(1, run.status) << c.name;
    EXPECT_EQ(RUNNING + c.line, run.err) << c.name;
    EXPECT_EQ("old text file", ReadBytes(dir.File("out.txt"))) << c.name;
    EXPECT_EQ(c.bytes, ReadBytes(dir.File(c.name))) << c.name;
    run = RunProgram(QUORREL, {c.name, "new.txt"}, "", dir);
    EXPECT_EQ(RUNNING + c.line, run.err) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.txt"))) << "a failed run creates no output: " << c.name;
    std::remove(dir.File(c.name).c_str());
    EXPECT_EQ(1, testing::EntryCount(dir.path())) << "no temporary left by " << c.name;
  }
  std::remove(dir.File("out.txt").c_str());
  // A text file that cannot be written is named with the reason, whether the write fails at the
  // end or, for a text larger than the stream's buffer, in the middle of the body.
  std::string large = "LARGE X 1 1 0 100";
  large.resize(30, ' ');
  large += "\r\n";
  large.append(4 * 100 * 102, '\0');
  WriteBytes(dir.File("good.vf"), good);
  WriteBytes(dir.File("large.vf"), large);
  for (const char* name : {"good.vf", "large.vf"}) {
    auto run = RunProgram(QUORREL, {name, "/dev/full"}, "", dir);
    EXPECT_EQ(1, run.status) << name;
    EXPECT_EQ(RUNNING + "Error! Failed to write: /dev/full: No space left on device\n", run.err) << name;
  }
}

// Line for line what SaveVF writes in the text form for the same header fields and values.
TEST(Quorrel, OutputEqualsSaveVFTextForm) {
  TempDir dir;
  const int n = 7;
  float* area = AllocVector<float>(1, n, "area");
  float* emit = AllocVector<float>(1, n, "emit");
  float* row = AllocVector<float>(1, n, "vtmp");
  double** G = AllocMatrix<double>(1, n, 1, n, "AF");
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 1; i <= n; ++i) {
    area[i] = static_cast<float>(1e-3 + 50.0 * unit(random));
    emit[i] = static_cast<float>(unit(random));
    for (int j = 1; j <= i; ++j) G[i][j] = area[i] * unit(random) / n;
  }
  SaveVF(dir.File("in.bin"), "PLATE_ARRAY", "CASE7", 1, 0, 1, n, area, emit, G, row);
  SaveVF(dir.File("want.txt"), "PLATE_ARRAY", "CASE7", 0, 0, 1, n, area, emit, G, row);
  auto run = RunProgram(QUORREL, {"in.bin", "got.txt"}, "", dir);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(ReadBytes(dir.File("want.txt")), ReadBytes(dir.File("got.txt")));
  FreeMatrix(G);
  FreeVector(row);
  FreeVector(emit);
  FreeVector(area);
}

// Converts `bytes`, arriving through a pipe (small enough for its buffer), into the text file at
// `path`; `problem` receives the converter's lines.
ConvertResult ConvertFromPipe(const std::string& bytes, const std::string& path, std::string& problem) {
  int ends[2];
  if (pipe(ends) != 0) return ConvertResult::ReadFailed;
  const bool written = write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(ends[1]);
  FILE* binary = fdopen(ends[0], "rb");
  FILE* text = std::fopen(path.c_str(), "w");
  const ConvertResult result = written && binary && text ? ConvertBinaryToText(binary, text, problem, "pipe")
                                                         : ConvertResult::ReadFailed;
  if (text) std::fclose(text);
  if (binary) std::fclose(binary);
  return result;
}

// From a pipe the size cannot be checked beforehand: a header with a huge count ends at the end of
// the data with a clear line, and the buffer grows only with the values that arrive.
TEST(Convert, PipeWithAHugeCountEndsInTheAreas) {
  TempDir dir;
  std::string problem;
  EXPECT_EQ(ConvertResult::ReadFailed,
            ConvertFromPipe(std::string("HUGE X 1 0 0 2147483647").append(7, ' ') + "\r\n" + std::string(40, '\0'),
                            dir.File("out.txt"), problem));
  EXPECT_EQ("Input file ends in the areas.", problem);
}

// From a pipe, bytes after the last value make the file as wrong as a plain file of that size.
TEST(Convert, PipeLongerThanItsHeaderSaysIsRefused) {
  const std::string one = std::string("ONE X 1 0 0 1").append(17, ' ') + "\r\n" + std::string(12, '\0');
  struct Case {
    std::string bytes;
    ConvertResult result;
    std::string problem;
  } cases[] = {
      {one, ConvertResult::Done, ""},
      {one + "x", ConvertResult::BadSize, "Input file is longer than the 44 bytes of its 1 surface."},
      {one + one, ConvertResult::BadSize, "Input file is longer than the 44 bytes of its 1 surface."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string problem;
    EXPECT_EQ(c.result, ConvertFromPipe(c.bytes, dir.File("out.txt"), problem)) << c.bytes.size();
    EXPECT_EQ(c.problem, problem);
  }
}

// From a pipe the values are checked block by block as they arrive: a non-finite one ends the run
// before its line is written, as from a plain file, and the text file is not created.
TEST(Quorrel, NonFiniteValueFromAPipeCreatesNoTextFile) {
  TempDir dir;
  WriteBytes(dir.File("bad.vf"), Vf2With(4, NAN_BITS));
  const std::string shell_quorrel = "'" + QUORREL + "'";
  auto run = RunProgram("/bin/sh", {"-c", "cat bad.vf | " + shell_quorrel + " /dev/stdin out.txt"}, "", dir);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(RUNNING + NotFinite("/dev/stdin", "view factor (2,1)"), run.err);
  EXPECT_EQ((std::vector<std::string>{"bad.vf"}), testing::EntryNames(dir.path()));

  std::string problem;
  EXPECT_EQ(ConvertResult::NotFinite, ConvertFromPipe(Vf2With(4, NAN_BITS), dir.File("stream.txt"), problem));
  EXPECT_EQ("VF file pipe: view factor (2,1) is not a finite single-precision number.", problem);
  EXPECT_EQ("ENCL RUN1 0 1 0 2             \n2 0.5\n0.000000 0.200000\n", ReadBytes(dir.File("stream.txt")))
      << "the lines before the refused one, and nothing of it";
}

TEST(Quorrel, ReplacesAnExistingTextFileKeepingItsPermissions) {
  TempDir dir;
  WriteBytes(dir.File("out.txt"), "old");
  ASSERT_EQ(0, chmod(dir.File("out.txt").c_str(), 0640));
  auto run = RunProgram(QUORREL, {TestData("vf2.bin"), "out.txt"}, "", dir);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(ReadBytes(TestData("vf2.txt")), ReadBytes(dir.File("out.txt")));
  struct stat st;
  ASSERT_EQ(0, stat(dir.File("out.txt").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
}

}  // namespace
}  // namespace tools
