// Caldris run as an analyst runs it: arguments, prompts, console, log, exit status, files.
#include <gtest/gtest.h>

#include <string>

#include "tools/emittance/run_program.h"

namespace caldris {
namespace {

using tolvane::ProgramFolder;
using tolvane::MaskedLog;
using tolvane::ReadFile;

const std::string kTestData = SOURCE_DIR "/tools/heat/testdata/";
const std::string kRunning = "\n Caldris running...\n\n";
// The view factors of pair.vf are black: its emittances are not used.
const std::string kBlackNote =
    "NOTE  Emittances are not included in the view factors of pair.vf: every surface is treated as black; "
    "Tolvane makes the gray VF file\n";
const std::string kTableHead = "\nSrf #     area    emit    T [K]    q [W/m^2]      Q [W]\n";
const std::string kTableFoot = "                                                 =========\n";


class CaldrisRun : public tolvane::ProgramTest {
 protected:
  CaldrisRun() : ProgramTest(PROG_Caldris) {
    // Two surfaces of 1 m^2 that see only each other; the file's emittances are 0.5 and 0.25.
    folder().Write("pair.vf", "PAIR BLACK 0 1 0 2\n1 1\n0 1\n1 0\n0.5 0.25\n");
    folder().Write("pair.tk", "1 1 300\n2 2 400\n0 0 0\n");
  }
};

TEST_F(CaldrisRun, UsageText) {
  const auto result = folder().Run("?x");
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "\n    CALDRIS - radiant heat transfer calculation.\n\n"
      "      Caldris  VF_file  TK_file  output_file \n\n"
      "    VF_file of view factors is created by Korvath or Sennel. \n"
      "    TK_file sets the surface temperatures. \n",
      result.console);
}

// Black surfaces at 300 K and 400 K: q1 = 5.6697e-8 (400^4 - 300^4) = 992.2 W/m^2, balance 0.
TEST_F(CaldrisRun, TwoBlackSurfacesTableAndLog) {
  const auto result = folder().Run("pair.vf pair.tk heat.txt");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kRunning + kBlackNote, result.console);
  EXPECT_EQ(kTableHead +
                "    1    1.000   1.000   300.00    9.922e+02    9.9220e+02\n"
                "    2    1.000   1.000   400.00   -9.922e+02   -9.9220e+02\n" +
                kTableFoot + "                                     balance:    0.000e+00\n",
            folder().Read("heat.txt"));
  EXPECT_EQ(
      "Program: ./Caldris\nTime:  *\nData:  pair.vf\nT[K]:  pair.tk\nOut:  heat.txt\n"
      " total radiating surfaces:   2\n     enclosure designator:   1\n     emittance designator:   0\n\n"
      "NOTE  (file Caldris, line 0)\n " + kBlackNote.substr(5) +
      "Balance:    0.000e+00 W, 0.00e+00 of the largest |Q| (9.9220e+02 W, surface 1)\n"
      "\n   * seconds for all operations.\n\n",
      MaskedLog(folder().Read("Caldris.log")));
}

TEST_F(CaldrisRun, TemperatureFileCases) {
  struct Case {
    const char* what;
    std::string temperatures, rows, console;
  } cases[] = {
      {"three zeros first: every surface at 0 K", "0 0 0\n1 2 300\n",
       "    1    1.000   1.000     0.00    0.000e+00    0.0000e+00\n"
       "    2    1.000   1.000     0.00    0.000e+00    0.0000e+00\n",
       ""},
      {"a surface no line names is at 0 K; a bad line is skipped", "2 2 100\n2 2 hot\n",
       "    1    1.000   1.000     0.00    5.670e+00    5.6697e+00\n"
       "    2    1.000   1.000   100.00   -5.670e+00   -5.6697e+00\n",
       "ERROR  In temperature file t.tk, line 2: not two surface numbers and a value; line skipped\n"},
  };
  for (const Case& c : cases) {
    folder().Write("t.tk", c.temperatures);
    const auto result = folder().Run("pair.vf t.tk heat.txt");
    EXPECT_EQ(0, result.status) << c.what;
    EXPECT_EQ(kRunning + kBlackNote + c.console, result.console) << c.what;
    EXPECT_EQ(kTableHead + c.rows + kTableFoot + "                                     balance:    0.000e+00\n",
              folder().Read("heat.txt"))
        << c.what;
  }
}

// The office room after Tolvane: gray surfaces with the file's emittances; the balance closes
// to the rounding of the six-decimal factors.
TEST_F(CaldrisRun, GrayRoomGoldenTableAndPrompts) {
  folder().Write("room-gray.vf", ReadFile(kTestData + "room-gray.vf"));
  folder().Write("room.tk", ReadFile(kTestData + "room.tk"));
  const auto result = folder().Run("", "room-gray.vf\nroom.tk\nroom.tk\nheat.txt\n");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "Enter name of VF input file: Enter name of temperature file: Enter name of output file: "
      "Error! Output file is the same file as input: room.tk\nTry again.\nEnter name of output file: " +
          kRunning,
      result.console);
  EXPECT_EQ(ReadFile(kTestData + "room-heat.txt"), folder().Read("heat.txt"));
  EXPECT_EQ(ReadFile(kTestData + "room.tk"), folder().Read("room.tk"));
}

// A matrix that is not reciprocal: the log names the pairs whose mismatch makes the balance,
// sigma (T4_j - T4_i) (A_i F(i,j) - A_j F(j,i)); pair (1,3) is reciprocal and not listed.
TEST_F(CaldrisRun, TheLogShowsWhereTheBalanceComesFrom) {
  folder().Write("trio.vf", "TRIO BLACK 0 1 0 3\n1 2 1\n0 0.5 0.5\n0.3 0 0.6\n0.5 0.5 0\n1 1 1\n");
  folder().Write("trio.tk", "1 1 300\n2 2 400\n3 3 350\n");
  ASSERT_EQ(0, folder().Run("trio.vf trio.tk heat.txt").status);
  EXPECT_NE(std::string::npos, folder().Read("heat.txt").find("balance:   -5.197e+02\n"));
  const std::string log = MaskedLog(folder().Read("Caldris.log"));
  EXPECT_NE(std::string::npos,
            log.find("     emittance designator:   0\n\n"
                     "NOTE  (file Caldris, line 0)\n  Emittances are not included in the view factors of trio.vf: "
                     "every surface is treated as black; Tolvane makes the gray VF file\n"
                     "Balance:   -5.197e+02 W, 3.95e-01 of the largest |Q| (1.3161e+03 W, surface 2)\n"
                     "Pairs whose non-reciprocity adds most to it [i, j, A_i F(i,j), A_j F(j,i), W]:\n"
                     "       2       3  1.200000e+00  5.000000e-01  -4.204e+02\n"
                     "       1       2  5.000000e-01  6.000000e-01  -9.922e+01\n"
                     "\n   * seconds for all operations.\n"))
      << log;
}

TEST_F(CaldrisRun, AFatalRunLeavesTheOutputAlone) {
  folder().Write("empty.vf", "EMPTY VF 0 1 0 0\n");
  folder().Write("heat.txt", "precious\n");
  const auto result = folder().Run("empty.vf pair.tk heat.txt");
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kRunning + "FATAL Max index(0) < min index(1): TK\n", result.console);
  EXPECT_EQ("precious\n", folder().Read("heat.txt"));
}

// A VF file that cannot hold the surfaces its header claims is refused before any allocation
// (no run out of memory), and a value that is not finite before it reaches the table ("nan").
TEST_F(CaldrisRun, ImpossibleVFFilesAreFatalBeforeAnyResult) {
  tolvane::ExpectBadVFFilesFatal(folder(), "in.vf pair.tk heat.txt", kRunning, "heat.txt");
}

// Pipes and the program's own log as inputs or output: refused without waiting and without
// emptying anything; a log that cannot be written is named on the console and the run goes on.
TEST_F(CaldrisRun, PipesAndTheOwnLogAreRefused) {
  const std::string ended = "\nError! Input ended while waiting for: ";
  const std::vector<tolvane::RefusalCase> cases = {
      {"VF input on a pipe", "pipe pair.tk heat.txt", 1,
       "Error! Input file cannot be read a second time: pipe\nTry again.\nEnter name of VF input file: " + ended +
           "Enter name of VF input file\n"},
      {"temperature file on a pipe", "pair.vf pipe heat.txt", 1,
       "Error! Input file cannot be read a second time: pipe\nTry again.\nEnter name of temperature file: " +
           ended + "Enter name of temperature file\n"},
      {"output is the log", "pair.vf pair.tk Caldris.log", 1,
       "Error! Output file is the program's log: Caldris.log\nTry again.\nEnter name of output file: " + ended +
           "Enter name of output file\n"},
      {"input is the log", "pair.vf saved.log heat.txt", 2, "FATAL Input file is the program's log: saved.log\n"},
      {"log on a full disk", "pair.vf pair.tk heat.txt", 0,
       kRunning + kBlackNote + "WARNING Cannot write log ./Caldris.log: No space left on device\n"},
  };
  tolvane::ExpectRefusals(folder(), cases, {"pair.vf", "pair.tk"}, "pair.tk", "heat.txt", "Caldris.log");
}

}  // namespace
}  // namespace caldris
