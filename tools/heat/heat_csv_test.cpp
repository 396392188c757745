// The table as comma-separated values: read back, it gives the text table's numbers.
#include "tools/heat/heat_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/heat/caldris_testing.h"

namespace caldris {
namespace {

using testing::CaldrisTest;
using testing::ReadTable;
using testing::Table;

const std::string kTestData = SOURCE_DIR "/tools/heat/testdata/";

// RFC 4180 records without quoted fields (Caldris writes none): CRLF ends every record.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(std::string::npos, end) << "record without CRLF: " << text.substr(at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(std::string::npos, line.find_first_of("\r\n\"")) << line;
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',')
        fields.emplace_back();
      else
        fields.back().push_back(c);
    }
    records.push_back(fields);
    at = end + 2;
  }
  return records;
}

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Every number of the CSV, printed as the table prints it, gives the table's line: the CSV holds
// the same values in full precision.
void ExpectCsvMatchesTable(const std::string& csv, const std::string& text, bool surroundings) {
  const auto records = ReadCsv(csv);
  const Table table = ReadTable(text);
  ASSERT_EQ(table.rows.size() + 2, records.size());
  EXPECT_EQ((std::vector<std::string>{"surface", "area [m^2]", "emittance", "T [K]", "q [W/m^2]", "Q [W]"}),
            records[0]);
  const std::size_t surfaces = table.rows.size() - (surroundings ? 1 : 0);
  for (std::size_t k = 0; k < surfaces; ++k) {
    const auto& f = records[k + 1];
    ASSERT_EQ(6u, f.size()) << k;
    char line[160];
    std::snprintf(line, sizeof line, " %4d %8.3f %7.3f  %7.2f  %11.3e  %12.4e", std::stoi(f[0]), std::stof(f[1]),
                  std::stof(f[2]), std::stof(f[3]), std::stof(f[4]), std::stod(f[5]));
    EXPECT_EQ(table.rows[k].line, line);
    // Q is q times the area, both as read back.
    EXPECT_EQ(std::stod(f[5]), static_cast<double>(std::stof(f[4])) * std::stof(f[1])) << line;
  }
  if (surroundings) {
    const auto& f = records[surfaces + 1];
    ASSERT_EQ(6u, f.size());
    EXPECT_EQ("surroundings", f[0]);
    EXPECT_EQ("", f[1]);
    EXPECT_EQ("1", f[2]);
    EXPECT_EQ("", f[4]);
    EXPECT_EQ(" surroundings    1.000  " + Printed("%7.2f", std::stof(f[3])) + "               " +
                  Printed("%12.4e", std::stod(f[5])),
              table.rows.back().line);
  }
  EXPECT_EQ((std::vector<std::string>{"balance", "", "", "", "", records.back()[5]}), records.back());
  EXPECT_EQ(table.balance_text, Printed("%11.3e", std::stod(records.back()[5])));
}

class CsvTable : public CaldrisTest {
 protected:
  CsvTable() {
    folder().Write("room-gray.vf", tolvane::ReadFile(kTestData + "room-gray.vf"));
    folder().Write("room.tk", tolvane::ReadFile(kTestData + "room.tk"));
  }
};

TEST_F(CsvTable, ReadBackItEqualsTheTextTable) {
  ASSERT_EQ(0, folder().Run("room-gray.vf room.tk heat.txt --csv heat.csv").status);
  EXPECT_EQ(tolvane::ReadFile(kTestData + "room-heat.txt"), folder().Read("heat.txt"));
  ExpectCsvMatchesTable(folder().Read("heat.csv"), folder().Read("heat.txt"), false);

  ASSERT_EQ(0, folder().Run("--csv=open.csv --environment 268.15 room-gray.vf room.tk open.txt").status);
  ExpectCsvMatchesTable(folder().Read("open.csv"), folder().Read("open.txt"), true);
  EXPECT_NE(std::string::npos, folder().Read("Caldris.log").find("Out:  open.txt\nCSV:  open.csv\n"
                                                                 "Surroundings:  268.15 K\n"));
}

// Shortest round-trip forms: 0.85f is "0.85", not its 17 digits; whole numbers have no point.
TEST(HeatCsv, RecordsOfTwoSurfacesAndTheSurroundings) {
  const float area[] = {0, 2, 0.5f}, emit[] = {0, 0.85f, 1}, TK[] = {0, 300, 1000.5f}, q[] = {0, 12.5f, -0.1f};
  Surroundings s;
  s.TK = 3;
  s.heat = 0.25;
  FILE* f = std::tmpfile();
  ASSERT_TRUE(WriteHeatCsv(f, 2, area, emit, TK, q, &s));
  std::rewind(f);
  std::string text;
  for (int c; (c = std::getc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  EXPECT_EQ(
      "surface,area [m^2],emittance,T [K],q [W/m^2],Q [W]\r\n"
      "1,2,0.85,300,12.5,25\r\n"
      "2,0.5,1,1000.5,-0.1,-0.05000000074505806\r\n"
      "surroundings,,1,3,,0.25\r\n"
      "balance,,,,,25.199999999254942\r\n",
      text);
}

TEST_F(CsvTable, ItsNameIsSettledLikeTheOtherFiles) {
  folder().Write("heat.csv", "precious\n");
  // The same file as an input, then as the table, are refused; the third name is taken.
  const auto run = folder().Run("--csv room.tk room-gray.vf room.tk heat.txt", "heat.txt\nnew.csv\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(
      "Error! Output file is the same file as input: room.tk\nTry again.\n"
      "Enter name of CSV output file: "
      "Error! CSV file is the same file as the output file: heat.txt\nTry again.\n"
      "Enter name of CSV output file: \n Caldris running...\n\n",
      run.console);
  EXPECT_EQ(tolvane::ReadFile(kTestData + "room.tk"), folder().Read("room.tk"));
  ExpectCsvMatchesTable(folder().Read("new.csv"), folder().Read("heat.txt"), false);

  // A run that fails leaves an existing CSV file as it was.
  folder().Write("empty.vf", "EMPTY VF 0 1 0 0\n");
  EXPECT_EQ(2, folder().Run("--csv heat.csv empty.vf room.tk heat.txt").status);
  EXPECT_EQ("precious\n", folder().Read("heat.csv"));

  // A CSV file that cannot be written leaves the table as it was: neither replaces its target.
  folder().Write("heat.txt", "precious\n");
  const auto full = folder().Run("--csv /dev/full room-gray.vf room.tk heat.txt");
  EXPECT_EQ(2, full.status);
  EXPECT_EQ("\n Caldris running...\n\nFATAL  Cannot write output file /dev/full: No space left on device\n",
            full.console);
  EXPECT_EQ("precious\n", folder().Read("heat.txt"));
}

}  // namespace
}  // namespace caldris
