// Open models: black surroundings at the --environment temperature take what each row leaves open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/heat/caldris_testing.h"
#include "tools/heat/heat_table.h"

namespace caldris {
namespace {

using testing::CaldrisTest;
using testing::ReadTable;
using testing::Table;

double Emission(double TK) { return SIGMA * TK * TK * TK * TK; }

// A printed q or Q against its exact value: within half a unit of the last printed digit (the
// mantissa has four digits) and the rounding of the file's factors.
void ExpectPrinted(double exact, double printed, const std::string& what) {
  EXPECT_NEAR(exact, printed, 5.5e-4 * std::fabs(exact) + 1e-6) << what;
}

// A balance that closes: q is stored in single precision, so each Q carries a relative rounding
// of 2^-24 (and the printed Q another 5e-5 of its last digit, not used here).
double FloatRounding(const Table& t) {
  double sum = 0;
  for (const auto& r : t.rows) sum += std::fabs(r.Q);
  return 1.2e-7 * sum;
}

// The console NOTE of a VF file of black view factors.
std::string BlackNote(const std::string& vf) {
  return "NOTE  Emittances are not included in the view factors of " + vf +
         ": every surface is treated as black; Tolvane makes the gray VF file\n";
}

class Surroundings : public CaldrisTest {};

TEST_F(Surroundings, OnePlateFacingOpenSpaceLosesItsWholeEmission) {
  folder().Write("plate.tk", "1 1 1000\n0 0 0\n");
  folder().Write("black.vf", "PLATE BLACK 0 0 0 1\n2\n0.000000\n0.800\n");
  EXPECT_EQ(0, folder().Run("--environment 0 black.vf plate.tk heat.txt").status);
  EXPECT_EQ(
      "\nSrf #     area    emit    T [K]    q [W/m^2]      Q [W]\n"
      "    1    2.000   1.000  1000.00   -5.670e+04   -1.1339e+05\n"
      " surroundings    1.000     0.00                 1.1339e+05\n"
      "                                                 =========\n"
      "                                     balance:   -4.645e-04\n",
      folder().Read("heat.txt"));

  // q = emit sigma (T_env^4 - T^4), for black and gray plates, cold and warm surroundings.
  struct Case {
    const char* what;
    std::string vf;
    double emit, TK, environment;
  } cases[] = {
      {"black plate, deep space", "PLATE BLACK 0 0 0 1\n2\n0.000000\n0.800\n", 1.0, 1000, 3},
      {"gray plate, deep space", "PLATE GRAY 0 0 1 1\n2\n0.000000\n0.800\n", 0.8, 1000, 3},
      {"gray plate, warmer surroundings", "PLATE GRAY 0 0 1 1\n2\n0.000000\n0.300\n", 0.3, 250, 300},
      {"black plate in the binary form", "", 1.0, 400, 290},
  };
  for (const Case& c : cases) {
    if (c.vf.empty()) {
      std::string binary = "PLATE BIN 1 0 0 1";
      binary.resize(30, ' ');
      binary += "\r\n";
      const float values[3] = {2.0f, 0.0f, 0.5f};
      binary.append(reinterpret_cast<const char*>(values), sizeof values);
      folder().Write("plate.vf", binary);
    } else {
      folder().Write("plate.vf", c.vf);
    }
    folder().Write("plate.tk", "1 1 " + std::to_string(c.TK) + "\n");
    const auto run = folder().Run("--environment=" + std::to_string(c.environment) + " plate.vf plate.tk heat.txt");
    EXPECT_EQ(0, run.status) << c.what;
    EXPECT_EQ("\n Caldris running...\n\n" + (c.emit == 1.0 ? BlackNote("plate.vf") : ""), run.console) << c.what;
    const Table t = ReadTable(folder().Read("heat.txt"));
    ASSERT_EQ(2u, t.rows.size()) << c.what;
    const double q = c.emit * (Emission(c.environment) - Emission(c.TK));
    ExpectPrinted(q, t.rows[0].q, c.what);
    ExpectPrinted(2 * q, t.rows[0].Q, c.what);
    ExpectPrinted(-2 * q, t.rows[1].Q, c.what);
    EXPECT_DOUBLE_EQ(c.environment, t.rows[1].TK) << c.what;
    EXPECT_NEAR(0, t.balance, FloatRounding(t)) << c.what;
  }
}

// Two plates of 1 m^2, 1 m apart, facing each other: each sees 0.199825 of the other and the
// rest of space. Black, and gray through Tolvane, against the radiosity solution
// J_i = e_i E_i + (1 - e_i) (F J_j + (1 - F) E_env), q_i = e_i (F J_j + (1 - F) E_env - E_i).
TEST_F(Surroundings, TwoParallelPlatesWithAGapToSpace) {
  const double F = 0.199825, T[2] = {500, 300}, environment = 200;
  folder().Write("plates.vf", "PLATES OPEN 0 0 0 2\n1 1\n0.000000 0.199825\n0.199825 0.000000\n0.8 0.6\n");
  folder().Write("plates.em", "1 1 0.8\n2 2 0.6\n0 0 0\n");
  folder().Write("plates.tk", "1 1 500\n2 2 300\n0 0 0\n");
  ASSERT_EQ(0, RunTolvane("plates.vf plates.em gray.vf"));
  struct Case {
    const char* what;
    const char* vf;
    double emit[2];
  } cases[] = {{"black", "plates.vf", {1, 1}}, {"gray", "gray.vf", {0.8, 0.6}}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, folder().Run("--environment 200 " + std::string(c.vf) + " plates.tk heat.txt").status) << c.what;
    const Table t = ReadTable(folder().Read("heat.txt"));
    ASSERT_EQ(3u, t.rows.size()) << c.what;
    const double E1 = Emission(T[0]), E2 = Emission(T[1]), Ee = Emission(environment);
    const double r1 = 1 - c.emit[0], r2 = 1 - c.emit[1];
    // J1 - r1 F J2 = e1 E1 + r1 (1 - F) Ee; -r2 F J1 + J2 = e2 E2 + r2 (1 - F) Ee.
    const double a1 = c.emit[0] * E1 + r1 * (1 - F) * Ee, a2 = c.emit[1] * E2 + r2 * (1 - F) * Ee;
    const double det = 1 - r1 * F * r2 * F;
    const double J1 = (a1 + r1 * F * a2) / det, J2 = (a2 + r2 * F * a1) / det;
    const double q1 = c.emit[0] * (F * J2 + (1 - F) * Ee - E1), q2 = c.emit[1] * (F * J1 + (1 - F) * Ee - E2);
    ExpectPrinted(q1, t.rows[0].q, std::string(c.what) + " q1");
    ExpectPrinted(q2, t.rows[1].q, std::string(c.what) + " q2");
    ExpectPrinted(-(q1 + q2), t.rows[2].Q, std::string(c.what) + " surroundings");
    EXPECT_NEAR(0, t.balance, FloatRounding(t)) << c.what;
  }
}

// A cube of black faces (opposite 0.199825, adjacent 0.200044; rows close to 1 within rounding):
// the surroundings take nothing, and every surface line and the balance stay as without them.
TEST_F(Surroundings, AClosedBoxIsNotChangedBySurroundings) {
  std::string vf = "CUBE BLACK 0 1 0 6\n1 1 1 1 1 1\n";
  const int opposite[7] = {0, 2, 1, 4, 3, 6, 5};
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j)
      vf += std::string(j > 1 ? " " : "") + (j == i ? "0.000000" : j == opposite[i] ? "0.199825" : "0.200044");
    vf += "\n";
  }
  vf += "1 1 1 1 1 1\n";
  folder().Write("cube.vf", vf);
  folder().Write("cube.tk", "1 1 400\n2 2 350\n3 4 300\n5 5 500\n6 6 320\n0 0 0\n");
  ASSERT_EQ(0, folder().Run("cube.vf cube.tk closed.txt").status);
  const auto run = folder().Run("--environment 3 cube.vf cube.tk open.txt");
  ASSERT_EQ(0, run.status);
  EXPECT_EQ("\n Caldris running...\n\n" + BlackNote("cube.vf"), run.console);
  std::string closed = folder().Read("closed.txt");
  const std::size_t foot = closed.find("      =========");
  ASSERT_NE(std::string::npos, foot);
  closed.insert(closed.rfind('\n', foot) + 1, " surroundings    1.000     3.00                 0.0000e+00\n");
  EXPECT_EQ(closed, folder().Read("open.txt"));
}

// A row above its bound gets no opening, with a warning naming the surface; rows within
// rounding (1e-4) of it pass quietly.
TEST_F(Surroundings, RowsAboveTheirBoundAreReported) {
  folder().Write("black.vf", "OVER BLACK 0 0 0 3\n1 1 1\n0 0.5 0.50005\n0.5 0 0.6\n0.5 0.4 0\n1 1 1\n");
  folder().Write("gray.vf", "OVER GRAY 0 0 1 2\n1 1\n0.1 0.5\n0.5 0.2\n0.5 0.9\n");
  folder().Write("t.tk", "1 3 300\n0 0 0\n");
  struct Case {
    const char* vf;
    std::string console;
  } cases[] = {
      {"black.vf", BlackNote("black.vf") + "WARNING  Surface 2: its view factors sum to 1.100000, more than 1; it gets no share of the "
                   "surroundings\n"},
      {"gray.vf", "WARNING  Surface 1: its exchange factors sum to 0.600000, more than its emittance 0.500; it gets "
                  "no share of the surroundings\n"},
  };
  for (const Case& c : cases) {
    const auto run = folder().Run(std::string("--environment 0 ") + c.vf + " t.tk heat.txt");
    EXPECT_EQ(0, run.status) << c.vf;
    EXPECT_EQ("\n Caldris running...\n\n" + c.console, run.console) << c.vf;
    const Table t = ReadTable(folder().Read("heat.txt"));
    // Every surface is at 300 K: only the surroundings at 0 K give a flux, E (bound - row sum).
    const double E = Emission(300);
    if (std::string(c.vf) == "black.vf") {
      ExpectPrinted(0, t.rows[0].q, "row 1 within rounding");
      ExpectPrinted(0, t.rows[1].q, "row 2 above its bound");
      ExpectPrinted(-0.1 * E, t.rows[2].q, "row 3 open");
    } else {
      ExpectPrinted(0, t.rows[0].q, "row 1 above its bound");
      ExpectPrinted(-0.2 * E, t.rows[1].q, "row 2 open");
    }
  }
  EXPECT_NE(std::string::npos, folder().Read("Caldris.log").find(
                                   "WARNING  (file Caldris, line "))
      << folder().Read("Caldris.log");
}

// The temperature in any decimal spelling: sign, point on either side, exponent with its sign;
// blanks around it.
TEST_F(Surroundings, TemperatureInEveryDecimalSpelling) {
  folder().Write("plate.vf", "PLATE BLACK 0 0 0 1\n2\n0.000000\n0.800\n");
  folder().Write("plate.tk", "1 1 1000\n");
  for (const char* spelling : {"300", "+300.", "3E2", ".3e+3", "3000e-1", "' 300 '"}) {
    const auto run = folder().Run(std::string("--environment ") + spelling + " plate.vf plate.tk heat.txt");
    EXPECT_EQ(0, run.status) << spelling;
    EXPECT_NE(std::string::npos, folder().Read("heat.txt").find(" surroundings    1.000   300.00 ")) << spelling;
  }
}

TEST_F(Surroundings, OptionsWithoutAUsableValueStopBeforeAnything) {
  folder().Write("pair.vf", "PAIR BLACK 0 1 0 2\n1 1\n0 1\n1 0\n0.5 0.25\n");
  struct Case {
    const char* arguments;
    const char* console;
  } cases[] = {
      {"pair.vf t.tk heat.txt --environment", "Caldris: --environment needs a temperature in kelvin\n"},
      {"--environment warm pair.vf", "Caldris: --environment needs a temperature in kelvin, not 'warm'\n"},
      {"--environment nan", "Caldris: --environment needs a temperature in kelvin, not 'nan'\n"},
      {"--environment 300K", "Caldris: --environment needs a temperature in kelvin, not '300K'\n"},
      {"--environment 0x12C", "Caldris: --environment needs a temperature in kelvin, not '0x12C'\n"},
      {"--environment=-0x1p8", "Caldris: --environment needs a temperature in kelvin, not '-0x1p8'\n"},
      {"--environment inf", "Caldris: --environment needs a temperature in kelvin, not 'inf'\n"},
      {"--environment '3 00'", "Caldris: --environment needs a temperature in kelvin, not '3 00'\n"},
      {"--environment 3e", "Caldris: --environment needs a temperature in kelvin, not '3e'\n"},
      {"--environment=", "Caldris: --environment needs a temperature in kelvin, not ''\n"},
      {"--environment=-1 pair.vf", "Caldris: --environment -1: negative temperature -1 K\n"},
      {"--environment 1e10", "Caldris: --environment 1e10: temperature 1e10 K too high: its fourth power exceeds "
                             "single precision\n"},
      {"pair.vf --csv", "Caldris: --csv needs a file name\n"},
  };
  for (const Case& c : cases) {
    const auto run = folder().Run(c.arguments);
    EXPECT_EQ(1, run.status) << c.arguments;
    EXPECT_EQ(c.console, run.console) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(folder().Path("Caldris.log"))) << c.arguments;
  }
}

}  // namespace
}  // namespace caldris
