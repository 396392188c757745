// Test helpers for Caldris runs: the program in a scratch folder and its table read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/emittance/run_program.h"

namespace caldris::testing {

// One line of the text table, as printed and as read back.
struct TableRow {
  std::string line;
  int surface = 0;  // 0: the surroundings
  double area = 0, emit = 0, TK = 0, q = 0, Q = 0;
};

struct Table {
  std::vector<TableRow> rows;  // surfaces, then the surroundings when present
  std::string balance_text;    // the %11.3e field
  double balance = 0;
};

// Reads a table written by Caldris; a line of another form is a test failure.
inline Table ReadTable(const std::string& text) {
  Table table;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    TableRow r;
    r.line = line;
    char tail;
    if (std::sscanf(line.c_str(), " %d %lf %lf %lf %lf %lf %c", &r.surface, &r.area, &r.emit, &r.TK, &r.q, &r.Q,
                    &tail) == 6) {
      table.rows.push_back(r);
    } else if (std::sscanf(line.c_str(), " surroundings %lf %lf %lf %c", &r.emit, &r.TK, &r.Q, &tail) == 3) {
      table.rows.push_back(r);
    } else if (line.rfind("                                     balance:  ", 0) == 0) {
      table.balance_text = line.substr(47);
      table.balance = std::stod(table.balance_text);
    } else {
      EXPECT_TRUE(line.empty() || line.find("Srf #") == 0 || line.find("=========") != std::string::npos) << line;
    }
  }
  return table;
}

// A folder holding Caldris and, for pipelines, Tolvane.
class CaldrisTest : public tolvane::ProgramTest {
 protected:
  CaldrisTest() : ProgramTest(PROG_Caldris) {}

  // Runs Tolvane in the folder; returns its exit status.
  int RunTolvane(const std::string& arguments) const {
    const std::string tolvane = folder().Path("Tolvane");
    if (!std::filesystem::exists(tolvane)) std::filesystem::copy_file(PROG_Tolvane, tolvane);
    const std::string command =
        "cd '" + folder().Path("") + "' && ./Tolvane " + arguments + " < /dev/null 2> .tolvane 1>&2";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

}  // namespace caldris::testing
