// Tolvane run as an analyst runs it: arguments, prompts, console, log, exit status, files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/emittance/run_program.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/SaveVF.h"

namespace tolvane {
namespace {

const std::string kTestData = SOURCE_DIR "/tools/emittance/testdata/";
const std::string kRunning = "\n Tolvane running...\n\n";
const std::string kDone = "\nDone!\n";

class TolvaneRun : public ProgramTest {
 protected:
  TolvaneRun() : ProgramTest(PROG_Tolvane) {
    folder().Write("room.vf", ReadFile(kTestData + "room.vf"));
    folder().Write("room.em", ReadFile(kTestData + "room.em"));
  }
};

TEST_F(TolvaneRun, UsageText) {
  const auto result = folder().Run("?");
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "\n    Tolvane - include emittance effects in view factors.\n\n"
      "      Tolvane  input_VF  emit_file  output_VF \n\n"
      "    VF_file of view factors is created by Korvath or Sennel. \n"
      "    EM_file sets the surface emittances. \n",
      result.console);
  EXPECT_FALSE(std::filesystem::exists(folder().Path("Tolvane.log")));
}

// The office room: golden output and log, and the identities the output must keep.
TEST_F(TolvaneRun, RoomEnclosureGivesGoldenOutputAndLog) {
  const auto result = folder().Run("room.vf room.em room-gray.vf");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kRunning + kDone, result.console);
  EXPECT_EQ(ReadFile(kTestData + "room-gray.vf"), folder().Read("room-gray.vf"));
  EXPECT_EQ(ReadFile(kTestData + "room.log"), MaskedLog(folder().Read("Tolvane.log")));

  tools::VFHeader h;
  tools::ReadVF(folder().Path("room-gray.vf"), h, nullptr, nullptr, nullptr, nullptr, true, true);
  ASSERT_EQ(6, h.surface_count);
  EXPECT_EQ(1, h.emittances_included);
  std::vector<float> area(7), emit(7);
  std::vector<std::vector<float>> rows(7, std::vector<float>(7));
  std::vector<float*> F(7);
  for (int i = 0; i <= 6; ++i) F[i] = rows[i].data();
  tools::ReadVF(folder().Path("room-gray.vf"), h, area.data(), emit.data(), nullptr, F.data(), false, true);
  for (int i = 1; i <= 6; ++i) {
    double sum = 0;
    for (int j = 1; j <= 6; ++j) {
      sum += F[i][j];
      EXPECT_NEAR(area[i] * F[i][j], area[j] * F[j][i], 2e-5) << i << "," << j;
    }
    EXPECT_NEAR(emit[i], sum, 4e-6) << "row " << i;
  }
}

TEST_F(TolvaneRun, NamesAreAskedForAndAnInputIsNeverTheOutput) {
  const auto result = folder().Run("", "room.vf\nroom.em\nroom.vf\ngray.vf\n");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "Enter name of VF input file: Enter name of emittances file: Enter name of VF output file: "
      "Error! Output file is the same file as input: room.vf\nTry again.\n"
      "Enter name of VF output file: " + kRunning + kDone,
      result.console);
  EXPECT_EQ(ReadFile(kTestData + "room.vf"), folder().Read("room.vf"));
  EXPECT_EQ(ReadFile(kTestData + "room-gray.vf"), folder().Read("gray.vf"));
}

// One surface of 2 m^2 that sees only itself, emittance 0.5: the gray factor is 0.5; also where
// $TMPDIR does not exist (the scratch file then goes to /tmp or memory).
TEST_F(TolvaneRun, OneSurfaceTextForm) {
  folder().Write("one.vf", "ONE SURF 0 1 0 1\n2\n1.000000\n0.500\n");
  folder().Write("one.em", "0 0 0\n");
  for (const char* environment : {"", "TMPDIR=/nonexistent-folder"}) {
    std::filesystem::remove(folder().Path("out.vf"));
    const auto result = folder().Run("one.vf one.em out.vf", "", environment);
    EXPECT_EQ(0, result.status) << environment << result.console;
    EXPECT_EQ("ONE SURF 0 1 1 1              \n2\n0.500000\n0.500\n", folder().Read("out.vf")) << environment;
  }
}

// Concentric spheres in the binary form; the output keeps the form and meets the textbook value
// A1 / (1/e1 + (A1/A2)(1/e2 - 1)) for the exchange of the inner sphere with the outer one.
TEST_F(TolvaneRun, ConcentricSpheresBinaryForm) {
  std::vector<float> area = {0, 1, 4}, emit = {0, 0.5f, 0.25f}, row(3);
  std::vector<double> g1 = {0, 0, 0}, g2 = {0, 1, 3};  // A1 F11 = 0; A2 F21 = 1, A2 F22 = 3
  double* G[3] = {nullptr, g1.data(), g2.data()};
  tools::SaveVF(folder().Path("spheres.vf"), "SPHERES", "R1R2", 1, 1, 0, 2, area.data(), emit.data(), G, row.data());
  folder().Write("none.em", "");
  EXPECT_EQ(0, folder().Run("spheres.vf none.em out.vf").status);
  const std::string out = folder().Read("out.vf");
  ASSERT_EQ(32u + 4 * 2 * 4, out.size());
  EXPECT_EQ("SPHERES R1R2 1 1 1 2          \r\n", out.substr(0, 32));
  float f12;
  std::memcpy(&f12, out.data() + 32 + 8 + 4, 4);
  EXPECT_NEAR(1 / (1 / 0.5 + 0.25 * (1 / 0.25 - 1)), f12, 1e-7);
}

// Two plates that see a fifth of each other; a bad emittance line is reported and skipped.
TEST_F(TolvaneRun, OpenSurfacesAreNeitherSummarisedNorNormalised) {
  folder().Write("open.vf", "PLATES OPEN 0 0 0 2\n1 1\n0.0 0.2\n0.2 0.0\n0.9 0.9\n");
  folder().Write("open.em", "1 2 0.5\nnot a line\n0 0 0\n");
  const auto result = folder().Run("open.vf open.em out.vf");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kRunning + "ERROR  In emittance file open.em, line 2: not two surface numbers and a value; line skipped\n" +
                kDone,
            result.console);
  EXPECT_EQ(
      "Program: ./Tolvane\nTime:  *\nData:  open.vf\nEmit:  open.em\nOut:  out.vf\n"
      " total radiating surfaces:   2\n     enclosure designator:   0\n     emittance designator:   0\n\n"
      "ERROR  (file Tolvane, line 0)\n  In emittance file open.em, line 2: not two surface numbers and a value; line skipped\n"
      "\n   * seconds for all calculations.\n\n",
      MaskedLog(folder().Read("Tolvane.log")));
  // Radiosities J1 = 0.5 + 0.5 * 0.2 * J2, J2 = 0.5 * 0.2 * J1: J1 = 0.50505, J2 = 0.050505;
  // plate 2 absorbs 0.5 * 0.2 * J1 of what plate 1 emits, plate 1 takes back 0.5 * 0.2 * J2.
  EXPECT_EQ("PLATES OPEN 0 0 1 2           \n1 1\n0.005051 0.050505\n0.050505 0.005051\n0.500 0.500\n",
            folder().Read("out.vf"));
}

// A run that fails leaves an existing output exactly as it was, and no temporary beside it.
TEST_F(TolvaneRun, AFatalRunLeavesTheOutputAlone) {
  struct Case {
    const char* what;
    std::string vf, environment, fatal;
  } cases[] = {
      {"emittances included", "X Y 0 1 1 1\n2\n1.0\n0.5\n", "",
       "FATAL  Emittances have already been included in the computed view factors\n"},
      {"no surfaces", "EMPTY VF 0 1 0 0\n", "", "FATAL Max index(0) < min index(1): AF\n"},
      {"a surface that sees nothing", "X Y 0 1 0 2\n1 1\n1 0\n0 0\n0.5 0.5\n", "",
       "FATAL  Surface 2 sees nothing: its row of view factors sums to zero\n"},
      {"a surface of zero area", "X Y 0 1 0 2\n1 0\n0 1\n1 0\n0.5 0.5\n", "", "FATAL  Surface 2 has zero area\n"},
      {"zero area, open surfaces", "X Y 0 0 0 2\n0 1\n0 0.5\n0 0\n0.5 0.5\n", "", "FATAL  Surface 1 has zero area\n"},
      {"zero pivot", "X Y 0 0 0 1\n1\n2.0\n0.5\n", "", "FATAL Zero on the diagonal, row 1\n"},
      // Read, but 31 characters when written: refused before the computation (whose zero pivot
      // would otherwise come first).
      {"a header the output cannot hold", "ABCDEFGHIJKLMNO ABCDEFG 0 0 0 1\n1\n2.0\n0.5\n", "",
       "FATAL VF header fields do not fit in 30 characters: out.vf\n"},
  };
  for (const Case& c : cases) {
    folder().Write("in.vf", c.vf);
    folder().Write("none.em", "0 0 0\n");
    folder().Write("out.vf", "precious\n");
    const auto result = folder().Run("in.vf none.em out.vf", "", c.environment);
    EXPECT_EQ(2, result.status) << c.what;
    EXPECT_EQ(kRunning + c.fatal, result.console) << c.what;
    EXPECT_EQ("precious\n", folder().Read("out.vf")) << c.what;
    EXPECT_EQ(c.vf, folder().Read("in.vf")) << c.what;
    for (const auto& entry : std::filesystem::directory_iterator(folder().Path("")))
      EXPECT_NE(0u, entry.path().filename().string().find(".out.vf")) << c.what << ": " << entry.path();
  }
}

// A VF file that cannot hold the surfaces its header claims is refused before any allocation
// (no run out of memory), and a value that is not finite before it reaches a result.
TEST_F(TolvaneRun, ImpossibleVFFilesAreFatalBeforeAnyResult) {
  ExpectBadVFFilesFatal(folder(), "in.vf room.em out.vf", kRunning, "out.vf");
}

// Pipes and the program's own log as inputs or output: refused without waiting and without
// emptying anything; a log that cannot be written is named on the console and the run goes on.
TEST_F(TolvaneRun, PipesAndTheOwnLogAreRefused) {
  const std::string ended = "\nError! Input ended while waiting for: ";
  const std::vector<RefusalCase> cases = {
      {"VF input on a pipe", "pipe room.em out.vf", 1,
       "Error! Input file cannot be read a second time: pipe\nTry again.\nEnter name of VF input file: " + ended +
           "Enter name of VF input file\n"},
      {"emittance file on a pipe", "room.vf pipe out.vf", 1,
       "Error! Input file cannot be read a second time: pipe\nTry again.\nEnter name of emittances file: " +
           ended + "Enter name of emittances file\n"},
      {"output is the log", "room.vf room.em Tolvane.log", 1,
       "Error! Output file is the program's log: Tolvane.log\nTry again.\nEnter name of VF output file: " +
           ended + "Enter name of VF output file\n"},
      {"input is the log", "saved.log room.em out.vf", 2, "FATAL Input file is the program's log: saved.log\n"},
      {"log on a full disk", "room.vf room.em out.vf", 0,
       kRunning + "WARNING Cannot write log ./Tolvane.log: No space left on device\n" + kDone},
  };
  ExpectRefusals(folder(), cases, {"room.vf", "room.em"}, "room.vf", "out.vf", "Tolvane.log");
}

// A run killed while writing leaves ".out.vf.Tolvane-<pid>.XXXXXX" behind; the next run that writes
// beside it removes it, since its process is gone, and leaves what belongs to others.
TEST_F(TolvaneRun, AKilledRunsTemporaryIsRemovedByTheNextRun) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string stale = ".out.vf.Tolvane-" + std::to_string(child) + ".Ab12Cd";
  const std::string other = ".out.vf.Caldris-" + std::to_string(child) + ".Ab12Cd";
  folder().Write(stale, "ROOM partial");
  folder().Write(other, "not Tolvane's");
  ASSERT_EQ(0, folder().Run("room.vf room.em out.vf").status);
  EXPECT_FALSE(std::filesystem::exists(folder().Path(stale)));
  EXPECT_EQ("not Tolvane's", folder().Read(other));
  EXPECT_EQ(ReadFile(kTestData + "room-gray.vf"), folder().Read("out.vf"));
}

}  // namespace
}  // namespace tolvane
