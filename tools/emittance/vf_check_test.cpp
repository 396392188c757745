// Tolvane --check: the consistency report of a VF file's factors, exactly as the analyst sees it.
#include "tools/emittance/vf_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/emittance/run_program.h"

namespace tolvane {
namespace {

const std::string kTestData = SOURCE_DIR "/tools/emittance/testdata/";

// Runs the program itself in a folder of test files and looks at what a user would see: status,
// console, log and files. The tests named after CheckViewFactors further down call the function
// directly, where exact counts and list entries can be read.
class Check : public ProgramTest {
 protected:
  Check() : ProgramTest(PROG_Tolvane) {}

  // Every file in the folder (the run's own .stdin, .stderr and .stdout included), to see that a
  // check leaves nothing behind.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    // The iterator gives names in no fixed order; the set sorts them, so two listings can be
    // compared.
    for (const auto& entry : std::filesystem::directory_iterator(folder().Path("")))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// Each fault alone, as far as physics lets it stand alone (an entry above 1 lifts its row; an
// exchange area above the other surface's area breaks reciprocity), and files that pass.
TEST_F(Check, EachFaultGivesItsExactReportAndStatus) {
  // Some faults bring another with them, and the expected reports show which checks see them. In
  // exchange.vf 2 * 0.8 = 1.6 passes the smaller area 1, and against 1 * 0.8 the pair is off by
  // 0.8 / 1.6 = 0.5. In zero.vf row 3 is also a row below its target, but the verdict names only
  // the impossible fault.
  struct Case {
    const char* what;
    // In vf the last three numbers of the first line are the enclosure designator, the emittance
    // designator and the number of surfaces, as the report repeats them. The areas follow, then
    // one line of factors per surface, then the emittances.
    std::string file, vf;
    // 2 stands for a broken physical bound. Rows below their target and pairs not reciprocal still
    // give 0, as does the zero row of plate.vf, because that model is open.
    int status;
    // The numbers follow from the files. In rounding.vf two of three rows sum to 1.00005, so they
    // are listed, the RMS is 5e-5 * sqrt(2/3) = 4.08e-5, and neither counts as above. In recip.vf
    // the pair 1, 3 comes first with 0.1 / 0.5 = 0.2, ahead of 1, 2 with 0.1 / 0.6 = 0.167; the
    // row error of 2.98e-8 comes from storing 0.6 and 0.4 as float. In negative.vf rows 1 and 2
    // sum to 0.3, which is no error in an open model.
    std::string report;  // after the line naming the file
  } cases[] = {
      {"consistent: an equilateral duct", "good.vf",
       "TRIANGLE DUCT 0 1 0 3\n1 1 1\n0 0.5 0.5\n0.5 0 0.5\n0.5 0.5 0\n1 1 1\n",
       0,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 0 below\n"
       "Max row error:  0.00e+00   RMS row error:  0.00e+00\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: consistent\n"},
      {"consistent: rows within rounding of 1", "rounding.vf",
       "ROUNDED DUCT 0 1 0 3\n1 1 1\n0 0.50005 0.5\n0.50005 0 0.5\n0.5 0.5 0\n1 1 1\n",
       0,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 0 below\n"
       "Max row error:  5.00e-05   RMS row error:  4.08e-05\n"
       "Worst rows [row, sum, target, error]:\n"
       "       1      1.000050      1.000000    5.00e-05\n"
       "       2      1.000050      1.000000    5.00e-05\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: consistent\n"},
      {"consistent: a plate facing space sees nothing", "plate.vf",
       "PLATE SPACE 0 0 0 1\n2\n0\n0.8\n",
       0,
       " surfaces: 1, enclosure designator: 0, emittance designator: 0\n"
       " rows must sum to at most 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums above their target: 0\n"
       "Max row error:  0.00e+00   RMS row error:  0.00e+00\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 1\n"
       "Rows [row]:\n"
       "       1\n"
       "Verdict: consistent\n"},
      {"an area not above 0", "area.vf",
       "ZERO AREA 0 1 0 3\n1 0 1\n0 0.5 0.5\n0.5 0 0.5\n0.5 0.5 0\n1 1 1\n",
       2,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 1\n"
       "Surfaces [row, area]:\n"
       "       2  0.000000e+00\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 0 below\n"
       "Max row error:  0.00e+00   RMS row error:  0.00e+00\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: physically impossible: 1 area not above 0\n"},
      {"negative entries", "negative.vf",
       "NEG OPEN 0 0 0 3\n1 1 1\n0 -0.2 0.5\n-0.2 0 0.5\n0.5 0.5 0\n1 1 1\n",
       2,
       " surfaces: 3, enclosure designator: 0, emittance designator: 0\n"
       " rows must sum to at most 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 2\n"
       "Most negative [row, column, F]:\n"
       "       1       2     -0.200000\n"
       "       2       1     -0.200000\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums above their target: 0\n"
       "Max row error:  0.00e+00   RMS row error:  0.00e+00\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: physically impossible: 2 negative entries\n"},
      {"an entry above 1 (its row cannot stay within 1)", "above.vf",
       "BIG ONE 0 0 0 1\n1\n1.5\n1\n",
       2,
       " surfaces: 1, enclosure designator: 0, emittance designator: 0\n"
       " rows must sum to at most 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 1\n"
       "Largest [row, column, F]:\n"
       "       1       1      1.500000\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums above their target: 1\n"
       "Max row error:  5.00e-01   RMS row error:  5.00e-01\n"
       "Worst rows [row, sum, target, error]:\n"
       "       1      1.500000      1.000000    5.00e-01\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: physically impossible: 1 entry above 1, 1 row above its target\n"},
      {"an exchange area above the smaller area (reciprocity cannot hold)", "exchange.vf",
       "EXCH OPEN 0 0 0 2\n2 1\n0 0.8\n0.8 0\n1 1\n",
       2,
       " surfaces: 2, enclosure designator: 0, emittance designator: 0\n"
       " rows must sum to at most 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 1\n"
       "Largest [row, column, A_i F(i,j), min(A_i, A_j)]:\n"
       "       1       2  1.600000e+00  1.000000e+00\n"
       "Row sums above their target: 0\n"
       "Max row error:  0.00e+00   RMS row error:  0.00e+00\n"
       "Pairs not reciprocal: 1\n"
       "Worst pairs [i, j, A_i F(i,j), A_j F(j,i), relative error]:\n"
       "       1       2  1.600000e+00  8.000000e-01    5.00e-01\n"
       "Zero rows: 0\n"
       "Verdict: physically impossible: 1 exchange area above the smaller area\n"},
      {"rows above their target", "rowabove.vf",
       "ROWS OVER 0 1 0 3\n1 1 1\n0 0.6 0.5\n0.6 0 0.5\n0.5 0.5 0\n1 1 1\n",
       2,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 2 above, 0 below\n"
       "Max row error:  1.00e-01   RMS row error:  8.16e-02\n"
       "Worst rows [row, sum, target, error]:\n"
       "       1      1.100000      1.000000    1.00e-01\n"
       "       2      1.100000      1.000000    1.00e-01\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: physically impossible: 2 rows above their target\n"},
      {"rows below their target", "rowbelow.vf",
       "ROWS UNDER 0 1 0 3\n1 1 1\n0 0.4 0.5\n0.4 0 0.5\n0.5 0.5 0\n1 1 1\n",
       0,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 2 below\n"
       "Max row error:  1.00e-01   RMS row error:  8.16e-02\n"
       "Worst rows [row, sum, target, error]:\n"
       "       1      0.900000      1.000000   -1.00e-01\n"
       "       2      0.900000      1.000000   -1.00e-01\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 0\n"
       "Verdict: physically possible, not consistent: 2 rows below their target\n"},
      {"pairs not reciprocal", "recip.vf",
       "NOT RECIP 0 1 0 3\n1 1 1\n0 0.6 0.4\n0.5 0 0.5\n0.5 0.5 0\n1 1 1\n",
       0,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 0 below\n"
       "Max row error:  2.98e-08   RMS row error:  1.72e-08\n"
       "Pairs not reciprocal: 2\n"
       "Worst pairs [i, j, A_i F(i,j), A_j F(j,i), relative error]:\n"
       "       1       3  4.000000e-01  5.000000e-01    2.00e-01\n"
       "       1       2  6.000000e-01  5.000000e-01    1.67e-01\n"
       "Zero rows: 0\n"
       "Verdict: physically possible, not consistent: 2 pairs not reciprocal\n"},
      {"a zero row in an enclosure", "zero.vf",
       "ZERO ROW 0 1 0 3\n1 1 1\n0 1 0\n1 0 0\n0 0 0\n1 1 1\n",
       2,
       " surfaces: 3, enclosure designator: 1, emittance designator: 0\n"
       " rows must sum to 1; differences up to 1.0e-04 count as rounding\n"
       "Areas not above 0: 0\n"
       "Negative entries: 0\n"
       "Entries above 1: 0\n"
       "Exchange areas A_i F(i,j) above min(A_i, A_j): 0\n"
       "Row sums off their target: 0 above, 1 below\n"
       "Max row error:  1.00e+00   RMS row error:  5.77e-01\n"
       "Worst rows [row, sum, target, error]:\n"
       "       3      0.000000      1.000000   -1.00e+00\n"
       "Pairs not reciprocal: 0\n"
       "Zero rows: 1\n"
       "Rows [row]:\n"
       "       3\n"
       "Verdict: physically impossible: 1 zero row in an enclosure\n"},
  };
  for (const Case& c : cases) {
    folder().Write(c.file, c.vf);
    std::set<std::string> before = Files();
    // The run makes these itself. From the second case on they are there already, which a set
    // ignores. Since the sets must be equal, a missing one fails the test as well.
    before.insert({"Tolvane.log", ".stdin", ".stderr", ".stdout"});
    const auto result = folder().Run("--check " + c.file);
    EXPECT_EQ(c.status, result.status) << c.what;
    const std::string report = "View factor check: " + c.file + "\n" + c.report;
    EXPECT_EQ(report, result.console) << c.what;
    // The log holds the same report between the data line and the time; the parts that change from
    // run to run appear as *. It must contain this run alone, although earlier cases logged in the
    // same folder.
    EXPECT_EQ("Program: ./Tolvane\nTime:  *\nData:  " + c.file + "\n\n" + report +
                  "\n   * seconds for all checks.\n\n",
              MaskedLog(folder().Read("Tolvane.log")))
        << c.what;
    EXPECT_EQ(c.vf, folder().Read(c.file)) << c.what;
    EXPECT_EQ(before, Files()) << c.what;
  }
}

// The files of a real pipeline pass: the office room's black view factors and, with the
// emittances as targets, its gray exchange factors; the binary form reads the same.
TEST_F(Check, TheRoomBeforeAndAfterTolvaneIsConsistent) {
  folder().Write("room.vf", ReadFile(kTestData + "room.vf"));
  folder().Write("room-gray.vf", ReadFile(kTestData + "room-gray.vf"));
  std::string binary = "DUCT BIN 1 1 0 3";
  // The 16 characters of the header are padded to 30, and the line end brings it to 32 bytes
  // before the numbers start.
  binary.resize(30, ' ');
  binary += "\r\n";
  // 3 areas, 3 x 3 factors and 3 emittances, 3 + 9 + 3 = 15: the equilateral duct of good.vf
  // again.
  const float values[15] = {1, 1, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0, 1, 1, 1};
  binary.append(reinterpret_cast<const char*>(values), sizeof values);
  folder().Write("duct.bin", binary);
  for (const char* file : {"room.vf", "room-gray.vf", "duct.bin"}) {
    const auto result = folder().Run(std::string("--check=") + file);
    EXPECT_EQ(0, result.status) << file;
    EXPECT_EQ(0u, result.console.rfind("View factor check: " + std::string(file) + "\n", 0)) << result.console;
    EXPECT_NE(std::string::npos, result.console.find("\nVerdict: consistent\n")) << result.console;
  }
  // The report must take this file as an enclosure with its emittance designator set, so the
  // target is the emittance itself and not "at most" it.
  EXPECT_NE(std::string::npos,
            folder().Run("--check room-gray.vf").console.find(
                " rows must sum to their emittance; differences up to 1.0e-04 count as rounding\n"));
}

TEST_F(Check, TheNameIsAskedForAndOtherNamesAreRefused) {
  folder().Write("duct.vf", "TRIANGLE DUCT 0 1 0 3\n1 1 1\n0 0.5 0.5\n0.5 0 0.5\n0.5 0.5 0\n1 1 1\n");
  // An empty value after = makes the program ask. The first answer cannot be opened, so it asks
  // again and takes the second.
  const auto asked = folder().Run("--check=", "missing.vf\nduct.vf\n");
  EXPECT_EQ(0, asked.status);
  EXPECT_EQ(0u, asked.console.rfind("Enter name of VF input file: Error! Failed to open: missing.vf\nTry again.\n"
                                    "Enter name of VF input file: View factor check: duct.vf\n",
                                    0))
      << asked.console;
  // Without = and without a name there is no question, just a refusal. Extra names are refused
  // before or after the option, and with two extras the message names the first one.
  struct Case {
    const char* arguments;
    const char* console;
  } cases[] = {
      {"--check", "Tolvane: --check needs a VF file name\n"},
      {"--check duct.vf room.em out.vf", "Tolvane: --check reads only its VF file, not 'room.em'\n"},
      {"duct.vf --check duct.vf", "Tolvane: --check reads only its VF file, not 'duct.vf'\n"},
  };
  for (const Case& c : cases) {
    // Removes the log of the run before, which the last test of the loop would otherwise find;
    // removing a missing file is no error.
    std::filesystem::remove(folder().Path("Tolvane.log"));
    const auto result = folder().Run(c.arguments);
    EXPECT_EQ(1, result.status) << c.arguments;
    EXPECT_EQ(c.console, result.console) << c.arguments;
    // A refused command must stop before the log is created.
    EXPECT_FALSE(std::filesystem::exists(folder().Path("Tolvane.log"))) << c.arguments;
  }
}

// n surfaces of area 1 and emittance 1, every view factor 0; F[1..n] are the rows.
struct Factors {
  // Element 0 of each vector is there only to let indices run from 1. The members are initialized
  // in the order of their declaration, so rows exists before F is filled from it.
  explicit Factors(int n) : area(n + 1, 1), emit(n + 1, 1), rows(n + 1, std::vector<float>(n + 1)), F(n + 1) {
    // F points into the buffers of rows: neither rows nor its elements may be resized while F is
    // in use, and a copy of the object would still point at the rows of the first.
    for (int i = 0; i <= n; ++i) F[i] = rows[i].data();
  }
  std::vector<float> area, emit;
  std::vector<std::vector<float>> rows;
  std::vector<float*> F;
};

// Many faults of one kind: all are counted, the ten worst listed, worst first, equal ones in
// file order.
TEST(CheckViewFactors, CountsEveryFaultAndListsTheTenWorst) {
  // Two more than CHECK_LISTED, so two faults have to drop out of the list.
  const int n = 12;
  Factors factors(n);
  std::vector<float*>& F = factors.F;
  for (int i = 1; i <= n; ++i) {
    F[i][i] = -0.01f * static_cast<float>(i % 6 + 1);  // -0.06 twice (rows 5, 11), ... -0.01 (rows 6, 12)
    // Row 5 gets 1.06 / 11 = 0.096 in its other columns: positive and far below 1, so the diagonal
    // is the only entry at fault.
    for (int j = 1; j <= n; ++j)
      if (j != i) F[i][j] = (1 - F[i][i]) / (n - 1);  // each row sums to 1
  }
  const CheckFindings c = CheckViewFactors(n, factors.area.data(), factors.emit.data(), F.data(), true, false);
  EXPECT_EQ(12, c.negative);
  ASSERT_EQ(10u, c.negative_list.size());
  // -0.06 is in rows 5 and 11, -0.05 in 4 and 10, down to -0.02 in 1 and 7; rows 6 and 12 with
  // -0.01 are left out.
  const int order[10] = {5, 11, 4, 10, 3, 9, 2, 8, 1, 7};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(order[k], c.negative_list[k].i) << k;
  EXPECT_EQ(0, c.rows_above + c.rows_below);
  EXPECT_FALSE(PhysicallyPossible(c));
}

// A reciprocal pair written in the text form (areas "%g", factors "%.6f") is not reported, even when
// the rounding of both factors and both areas adds up; a pair a little beyond that rounding is.
TEST(CheckViewFactors, TheRoundingOfTheTextFormIsNoReciprocityError) {
  // The first pair gives 1.32892e-3 and 1.33060e-3, 1.680e-6 apart. The factors' rounding allows
  // 1.677e-6, and only the areas' 0.013e-6 on top brings the limit to 1.690e-6. One more unit in
  // the last digit of f21 makes the difference 3.34e-6. In the third case 1e-6 is within 2e-6; in
  // the fourth 3e-6 is beyond it, but relative to 0.1 that is 3e-5, below 1e-4, so the pair is
  // listed and not counted.
  struct Case {
    float a1, a2, f12, f21;  // as written from 1.6972213, 1.6570351, 0.00078349985, 0.00080250116
    int pairs_listed, pairs_off;
  } cases[] = {
      {1.69722f, 1.65704f, 0.000783f, 0.000803f, 0, 0},
      {1.69722f, 1.65704f, 0.000783f, 0.000804f, 1, 1},
      {1.0f, 1.0f, 0.100000f, 0.100001f, 0, 0},
      {1.0f, 1.0f, 0.100000f, 0.100003f, 1, 0},  // beyond the rounding, within CHECK_ROUNDING
  };
  for (const Case& c : cases) {
    Factors factors(2);
    factors.area = {0, c.a1, c.a2};
    factors.F[1][2] = c.f12;
    factors.F[2][1] = c.f21;
    const CheckFindings found =
        CheckViewFactors(2, factors.area.data(), factors.emit.data(), factors.F.data(), false, false);
    EXPECT_EQ(c.pairs_listed, static_cast<int>(found.pair_list.size())) << c.f12 << " " << c.f21;
    EXPECT_EQ(c.pairs_off, found.pairs_off) << c.f12 << " " << c.f21;
  }
}

// Pairs over several tiles of the visit: each pair is seen once, and the list is the one a plain
// sort by relative error gives.
TEST(CheckViewFactors, ListsTheLeastReciprocalPairsOverManyTiles) {
  const int n = 140;
  Factors factors(n);
  std::vector<float*>& F = factors.F;
  // The two factors of a pair differ by a multiple of 1e-3 / n unless i - j is a multiple of 53,
  // where they are equal. F(1,2) is 0.512 / 140 and F(2,1) is 0.526 / 140.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) F[i][j] = i == j ? 0.0f : (0.5f + static_cast<float>((i * 31 + j * 17) % 53) * 1e-3f) / n;
  const CheckFindings c = CheckViewFactors(n, factors.area.data(), factors.emit.data(), F.data(), false, false);
  std::vector<PairFinding> all;
  int off = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double ij = F[i][j], ji = F[j][i], difference = std::fabs(ij - ji);
      // The areas are 1, so the factors are the exchange areas. The function allows slightly more
      // than 1e-6, but the smallest nonzero difference is about 1e-3 / 140 = 7.1e-6, so both
      // limits split the pairs alike.
      if (difference <= 1e-6) continue;
      all.push_back({i, j, ij, ji, difference / std::max(ij, ji)});
      off += all.back().relative > CHECK_ROUNDING;
    }
  // The loops above run in pair order and a stable sort keeps that order among equal errors, as
  // PairBefore does; an unstable sort could swap them and fail the test.
  std::stable_sort(all.begin(), all.end(),
                   [](const PairFinding& a, const PairFinding& b) { return a.relative > b.relative; });
  EXPECT_EQ(off, c.pairs_off);
  // Stops the test here if the list is short, before the loop reads past its end.
  ASSERT_EQ(10u, c.pair_list.size());
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(all[k].i, c.pair_list[k].i) << k;
    EXPECT_EQ(all[k].j, c.pair_list[k].j) << k;
  }
}

}  // namespace
}  // namespace tolvane
